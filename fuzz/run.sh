#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for SECONDS seconds, side by side
# (fuzz_parse: parser and reader; fuzz_run: whole runs; fuzz_shift_search: the
# vectorised best shift search against the plain one; fuzz_plot: the plotting
# program's reader and drawing, every picture checked for well-formed XML; fuzz_import:
# the import on tables and arrays, every document it writes read by the tool's reader;
# fuzz_export: the export's every subcommand on result documents, every output checked
# for its form):
#   fuzz/run.sh SECONDS
# Corpora grow in fuzz/corpus-<target>/ (seeded from fuzz/seeds, the tests and the
# JSON conformance files of tests/json/suite/; the shift search starts from nothing),
# findings land in fuzz/artifacts/. Exit status 1 when a target found a crash, a leak,
# undefined behaviour or a timeout.
set -euo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS}
cd "$(dirname "$0")/.."
root=$PWD
build=${ALIGNCLUSTER_FUZZ_BUILD:-$root/build-fuzz}

ALIGNCLUSTER_EXTRA_PACKAGES="clang libclang-rt-14-dev libomp-14-dev" scripts/setup.sh
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DALIGNCLUSTER_FUZZ=ON -DALIGNCLUSTER_TESTS=OFF >/dev/null
if ! cmake --build "$build" --target fuzz_parse fuzz_run fuzz_shift_search fuzz_plot fuzz_import fuzz_export -j "$(nproc)" >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  exit 1
fi

mkdir -p fuzz/artifacts
seed_corpus() {
  local corpus=$1
  mkdir -p "$corpus"
  local file
  # The tests' documents include the JSON conformance files (tests/json/suite/).
  for file in fuzz/seeds/* examples/*.json $(find tests -name '*.json' 2>/dev/null); do
    [[ -f $file ]] || continue
    cp -n "$file" "$corpus/seed-$(basename "$(dirname "$file")")-$(basename "$file")" 2>/dev/null || true
  done
}

# The import's inputs: an options byte, then a table or an array (fuzz/fuzz_import.cpp).
seed_import_corpus() {
  local corpus=$1 file
  mkdir -p "$corpus"
  for file in fuzz/seeds-import/*; do
    cp -n "$file" "$corpus/seed-$(basename "$file")" 2>/dev/null || true
  done
}

targets=(fuzz_parse fuzz_run fuzz_shift_search fuzz_plot fuzz_import fuzz_export)
pids=()
for target in "${targets[@]}"; do
  corpus=fuzz/corpus-${target#fuzz_}
  mkdir -p "$corpus"
  dictionary=fuzz/json.dict
  if [[ $target == fuzz_import ]]; then
    seed_import_corpus "$corpus"
    dictionary=fuzz/import.dict
  elif [[ $target != fuzz_shift_search ]]; then
    seed_corpus "$corpus"
  fi
  # -close_fd_mask=2: the tool's own messages would drown the fuzzer's; its reports
  # still come through.
  "$build/$target" "$corpus" -max_total_time="$seconds" -timeout=20 -max_len=8192 \
    -dict="$dictionary" -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="fuzz/artifacts/$target-" >"$build/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!pids[@]}"; do
  log=$build/${targets[$i]}.log
  if wait "${pids[$i]}"; then
    echo "${targets[$i]}: no finding" >&2
  elif grep -q 'Test unit written to' "$log"; then
    echo "${targets[$i]}: FINDING, see $log and fuzz/artifacts/" >&2
    grep -E -A 30 '==ERROR|runtime error|deadly signal|out-of-memory|timeout' "$log" | head -n 60 >&2
    status=1
  else
    echo "${targets[$i]}: stopped early, see $log" >&2
    status=1
  fi
  grep -E '^#[0-9]+.*cov:' "$log" | tail -n 1 >&2 || true
  grep -E 'stat::number_of_executed_units' "$log" >&2 || true
done
exit $status
