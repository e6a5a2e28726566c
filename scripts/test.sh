#!/usr/bin/env bash
# Installs what is missing, builds Release with warnings as errors, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${QUARVEL_BUILD_DIR:-build/release}
JOBS=${QUARVEL_JOBS:-$(nproc)}
# CI builds from a fresh clone in unity batches; daily builds stay per file for the compiler cache.
UNITY=OFF
if [[ -n "${CI:-}" || "${QUARVEL_UNITY_BUILD:-}" == 1 ]]; then
  UNITY=ON
fi
# CI builds the benchmarks so that none falls behind the code, but runs none: -O1 will do. It
# runs the tests once, so their own code is not optimized either (the code under test is).
BENCH_CHECK_ONLY=OFF
TEST_OPTIMIZATION=1
if [[ -n "${CI:-}" ]]; then
  BENCH_CHECK_ONLY=ON
  TEST_OPTIMIZATION=0
fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARVEL_WERROR=ON \
  -DQUARVEL_UNITY_BUILD="$UNITY" -DQUARVEL_BENCH_CHECK_ONLY="$BENCH_CHECK_ONLY" \
  -DQUARVEL_TEST_OPTIMIZATION="$TEST_OPTIMIZATION" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" --timeout 600
