#!/usr/bin/env bash
# Formats our C++ sources in place with the style in .clang-format
# (clang-format 14, Debian's). With --check nothing is changed: the files that
# would change are listed and the script fails if there are any.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

fmt=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$fmt" ]; then
  echo "format: clang-format not found (bash scripts/setup.sh installs it)" >&2
  exit 2
fi

mapfile -t files < <(find src dromble libvorn image math tests bench fuzz tools web \
  -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    if ! "$fmt" --dry-run --Werror "$f" >/dev/null 2>&1; then
      echo "format: $f"
      bad=$((bad + 1))
    fi
  done
  if [ "$bad" -gt 0 ]; then
    echo "format: $bad of ${#files[@]} files differ from .clang-format (bash scripts/format.sh fixes them)"
    exit 1
  fi
  echo "format: ${#files[@]} files as .clang-format wants them"
else
  "$fmt" -i "${files[@]}"
fi
