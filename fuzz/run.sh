#!/usr/bin/env bash
# fuzz/run.sh <build-dir> <seconds>: runs every fuzz target built in
# <build-dir>/fuzz for <seconds> each, starting from its seed corpus.
set -euo pipefail
build=$1; secs=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
shopt -s nullglob
for exe in "$build"/fuzz/fuzz_*; do
  if [ ! -f "$exe" ] || [ ! -x "$exe" ]; then continue; fi
  name=$(basename "$exe")
  seeds="$build/fuzz/$name.seeds"
  corpus=$(mktemp -d)
  echo "fuzz: $name for ${secs}s"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  [ -d "$here/seeds/$name" ] && args+=("$here/seeds/$name")
  [ -d "$here/regressions/$name" ] && args+=("$here/regressions/$name")
  # The limits of fuzz/CMakeLists.txt: an image that takes seconds or tens
  # of megabytes is a fault to be kept, not a slow case to be waited for.
  case "$name" in
    fuzz_image) limits=(-timeout=3 -malloc_limit_mb=64 -rss_limit_mb=1024) ;;
    *) limits=(-timeout=10 -rss_limit_mb=2048) ;;
  esac
  "$exe" -max_total_time="$secs" "${limits[@]}" -print_final_stats=1 "${args[@]}" 2>&1 | tail -n 40
  rm -rf "$corpus"
done
