#!/usr/bin/env bash
# Builds Quarvel and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${QUARVEL_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target quarvel
exec "$BUILD_DIR/src/quarvel/quarvel" "$@"
