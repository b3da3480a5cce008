#!/usr/bin/env bash
# Serves the browser version (built by scripts/web.sh) on this machine only:
# open http://127.0.0.1:8318/ (or the port given as the second argument).
# Levels are kept in the browser's storage for that address, so keep the port.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
page=${1:-${SCRAWLIX_WEB_BUILD_DIR:-$here/build-web}/page}
port=${2:-8318}
[ -f "$page/index.html" ] || { echo "serve-web: no page in $page (run scripts/web.sh)" >&2; exit 1; }
echo "serve-web: http://127.0.0.1:$port/  (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page"
