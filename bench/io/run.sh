#!/usr/bin/env bash
# Builds the reading and writing half of the tool (Release: the tool without its
# clustering run) and measures it on a document of 1000 sequences of 1000 values:
# wall time and peak memory. Not a test.
#   bench/io/run.sh [SEQUENCES [VALUES]]     (BUILD_DIR overrides the build folder)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${BUILD_DIR:-build}"
sequences="${1:-1000}"
values="${2:-1000}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target aligncluster_read_write >&2
document="$(mktemp --suffix=.json)"
trap 'rm -f "$document"' EXIT
python3 bench/io/io_bench.py generate "$document" "$sequences" "$values"
echo "document: $sequences sequences of $values values"
python3 bench/io/io_bench.py measure "$build/aligncluster_read_write" "$document" "$sequences"
