#!/usr/bin/env bash
# Runs shellcheck over our shell scripts: scripts/, .ci/run and every *.sh in
# bench/, tools/, fuzz/ and tests/. Fails on any finding (notes included).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
if ! command -v shellcheck >/dev/null; then
  echo "shellcheck: not installed (bash scripts/setup.sh installs it)" >&2
  exit 2
fi
mapfile -t files < <(find scripts bench tools fuzz tests -name '*.sh' -type f | sort)
files+=(.ci/run)
if shellcheck -f gcc "${files[@]}"; then
  echo "shellcheck: clean (${#files[@]} scripts)"
else
  echo "shellcheck: findings above"
  exit 1
fi
