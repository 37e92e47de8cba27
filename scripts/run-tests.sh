#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
#   ZEL_SANITIZE=ON scripts/run-tests.sh   runs it under ASan + UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
san="${ZEL_SANITIZE:-OFF}"
build="${ZEL_BUILD_DIR:-build}"
[ "$san" = ON ] && build="${ZEL_BUILD_DIR:-build-san}"
cmake -S . -B "$build" -G "${ZEL_GENERATOR:-Ninja}" -DZEL_WERROR=ON -DZEL_SANITIZE="$san" ${ZEL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
