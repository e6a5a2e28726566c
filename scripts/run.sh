#!/usr/bin/env bash
# Builds Quarvel and starts it with the given arguments, in the foreground (no launcher hand-off).
# Without a display it runs under Xvfb, writes a picture and ends: with a document given, once
# that document is laid out; else of its first frames. QUARVEL_SCREENSHOT names the file
# (default build/quarvel-first-frames.png).
set -euo pipefail
# Paths given relative to where the script was started.
ARGS=()
for argument in "$@"; do
  if [ -e "$argument" ]; then ARGS+=("$(realpath "$argument")"); else ARGS+=("$argument"); fi
done
set -- "${ARGS[@]+"${ARGS[@]}"}"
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
if [ "$#" -gt 0 ]; then
  SCRIPT=$(mktemp)
  trap 'rm -f "$SCRIPT"' EXIT
  printf 'wait laid-out\nwait pictures\nscreenshot %s\nclose\n' "$SCREENSHOT" > "$SCRIPT"
  QUARVEL_INPUT_SCRIPT="$SCRIPT" xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" "$PROGRAM" "$@"
else
  QUARVEL_SCREENSHOT="$SCREENSHOT" xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" "$PROGRAM" "$@"
fi
if [ -f "$SCREENSHOT" ]; then
  echo "No display: Quarvel ran under Xvfb; its picture is in $SCREENSHOT"
else
  echo "No display: Quarvel ran under Xvfb but wrote no picture to $SCREENSHOT" >&2
  exit 1
fi
