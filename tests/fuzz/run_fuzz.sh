#!/usr/bin/env bash
# Fuzz smoke run: builds the libFuzzer targets with clang, ASan and UBSan in
# their own build directory and runs each for a short time from its seeds.
# Fails on the first crash, hang, leak or sanitizer report (the input is left
# in <build>/fuzz-artifacts/<target>/).
#   tests/fuzz/run_fuzz.sh [seconds per target, default 20]
# ZEL_FUZZ_BUILD_DIR overrides the build directory (default build-fuzz);
# ZEL_FUZZ_SEED the random seed (default 1, so that a CI run can be repeated).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-20}"
seed="${ZEL_FUZZ_SEED:-1}"
build="${ZEL_FUZZ_BUILD_DIR:-build-fuzz}"
targets=(compiler table datfile ber zeld testinput)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DZEL_FUZZ=ON -DZEL_SANITIZE=ON \
  -DZEL_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target zel_fuzz_seeds $(printf 'zel_fuzz_%s ' "${targets[@]}")

fuzz="$build/tests/fuzz"
status=0
for t in "${targets[@]}"; do
  corpus="$fuzz/corpus/$t" artifacts="$fuzz/../../fuzz-artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  log="$fuzz/$t.log"
  # A small quarantine lets freed memory be reused quickly, which is what
  # exposes state kept from one input to the next.
  if ASAN_OPTIONS=quarantine_size_mb=32 UBSAN_OPTIONS=print_stacktrace=1 \
     "$fuzz/zel_fuzz_$t" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$artifacts/" "$corpus" "$fuzz/seeds/$t" \
       $( [ -d "tests/fuzz/regressions/$t" ] && echo "tests/fuzz/regressions/$t" ) >"$log" 2>&1; then
    echo "fuzz $t: $(grep -E '^#[0-9]+' "$log" | tail -1)"
  else
    echo "fuzz $t: FAILED (log $log, input in $artifacts)"
    grep -E -A30 'ERROR|runtime error' "$log" | head -40 || true
    status=1
  fi
done
exit $status
