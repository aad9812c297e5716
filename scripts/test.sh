#!/usr/bin/env bash
# Builds the project and runs every test: the release build, the whole suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzz
# target (ALIGNCLUSTER_FUZZ_SECONDS, default 30; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600

# A failed allocation must come back as a null pointer, as from the C library, so that
# the tool can report it; every finding of either sanitizer fails the test that ran it.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A float converted to an integer it does not fit is undefined too, though not in the
# sanitizer's default set; division by zero is not: it gives IEEE infinities and NaN.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DALIGNCLUSTER_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow" >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure --timeout 1200

fuzz_seconds=${ALIGNCLUSTER_FUZZ_SECONDS:-30}
if ((fuzz_seconds > 0)); then
  fuzz/run.sh "$fuzz_seconds"
fi
