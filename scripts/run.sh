#!/usr/bin/env bash
# Builds Quarvel and starts it with the given arguments, in the foreground (no launcher hand-off).
# Without a display it runs under Xvfb, writes a picture of its first frames and ends:
# QUARVEL_SCREENSHOT names the file (default build/quarvel-first-frames.png).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${QUARVEL_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target quarvel
PROGRAM="$BUILD_DIR/src/quarvel/quarvel"

export QUARVEL_SKIP_DELEGATION=1
if [ -n "${DISPLAY:-}" ]; then
  exec "$PROGRAM" "$@"
fi

SCREENSHOT=${QUARVEL_SCREENSHOT:-$PWD/build/quarvel-first-frames.png}
mkdir -p "$(dirname "$SCREENSHOT")"
rm -f "$SCREENSHOT"
QUARVEL_SCREENSHOT="$SCREENSHOT" xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" "$PROGRAM" "$@"
if [ -f "$SCREENSHOT" ]; then
  echo "No display: Quarvel ran under Xvfb; its first frames are in $SCREENSHOT"
else
  echo "No display: Quarvel ran under Xvfb but wrote no picture to $SCREENSHOT" >&2
  exit 1
fi
