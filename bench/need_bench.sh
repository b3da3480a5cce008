# shellcheck shell=bash
# Sourced by the callgrind scripts: stops when valgrind is missing, and
# builds benchmark target $2 in build folder $1 (configured with
# -DSCRAWLIX_BENCH=ON) when its binary is not there yet. The sourcing script
# sets here (the project folder).
# shellcheck disable=SC2154
need_bench() {
    if ! command -v valgrind >/dev/null; then
        echo "valgrind is not installed" >&2
        exit 1
    fi
    if [ ! -x "$1/bench/$2" ]; then
        cmake -S "$here" -B "$1" -DSCRAWLIX_BENCH=ON >/dev/null
        cmake --build "$1" --target "$2" -j2 >/dev/null
    fi
}
