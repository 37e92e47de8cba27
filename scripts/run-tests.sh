#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
#   ZEL_SANITIZE=ON scripts/run-tests.sh   runs it under ASan + UBSan
#   ZEL_TSAN=ON scripts/run-tests.sh       runs it under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
san="${ZEL_SANITIZE:-OFF}"
tsan="${ZEL_TSAN:-OFF}"
build="${ZEL_BUILD_DIR:-build}"
options=(-DZEL_SANITIZE="$san" -DZEL_TSAN="$tsan")
[ "$san" = ON ] && build="${ZEL_BUILD_DIR:-build-san}"
# The benchmarks measure nothing useful under ThreadSanitizer.
[ "$tsan" = ON ] && build="${ZEL_BUILD_DIR:-build-tsan}" && options+=(-DZEL_BENCHMARKS=OFF)
cmake -S . -B "$build" -G "${ZEL_GENERATOR:-Ninja}" -DZEL_WERROR=ON "${options[@]}" ${ZEL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
