#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over our sources, using the
# compile database of a build folder: $SCRAWLIX_TIDY_DIR, by default
# build-tidy/, configured here (configure only, nothing is compiled) when it
# has no compile_commands.json yet. Fails on any finding. Two jobs unless
# SCRAWLIX_TIDY_JOBS says otherwise. Arguments are file regexes; the default is
# every C++ source of ours: the game, its libraries, tools, tests,
# benchmarks, fuzz targets and web/. The fuzz targets and web/, which an
# ordinary build does not compile, are checked with the flags of
# tools/dump_frame.cpp (scripts/tidy/compile_db.py).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build=${SCRAWLIX_TIDY_DIR:-$here/build-tidy}
jobs=${SCRAWLIX_TIDY_JOBS:-2}

tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "tidy: run-clang-tidy not found (bash scripts/setup.sh installs clang-tidy)" >&2
  exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$here" -B "$build" -DBUILD_TESTING=ON -DSCRAWLIX_BENCH=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi

if [ $# -eq 0 ]; then
  set -- "$here/(src|dromble|libvorn|image|math|safeopen|tools|tests|bench|fuzz|web)/.*\\.cpp\$"
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
log=$tmp/log
python3 "$here/scripts/tidy/compile_db.py" "$build" "$here" "$tmp"
status=0
"$tidy" -quiet -p "$tmp" -j "$jobs" "$@" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated|^Suppressed|^Use -header-filter|^clang-tidy-?[0-9]* ' "$log" || true
  echo "tidy: findings above (checks in .clang-tidy)"
  exit 1
fi
echo "tidy: clean"
