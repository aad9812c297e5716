#!/usr/bin/env bash
# Builds the reading and writing half of the tool (Release: the tool without its
# clustering run) and measures it on a document of 1000 sequences of 1000 values:
# wall time and peak memory, then the reading and writing speed in MB/s. Not a test.
#   bench/io/run.sh [SEQUENCES [VALUES]]     (BUILD_DIR overrides the build folder)
# With BASELINE=<git revision> the same binary is also built from that revision (its
# sources exported to a temporary folder, with this folder's bench/io) and both speeds
# are printed side by side.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${BUILD_DIR:-build}"
sequences="${1:-1000}"
values="${2:-1000}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target aligncluster_read_write >&2
document="$(mktemp --suffix=.json)"
baseline_tree=""
trap 'rm -f "$document"; [ -z "$baseline_tree" ] || rm -rf "$baseline_tree"' EXIT
binaries=("now=$build/aligncluster_read_write")
if [ -n "${BASELINE:-}" ]; then
    baseline_tree="$(mktemp -d)"
    git archive "$BASELINE" | tar -x -C "$baseline_tree"
    rm -rf "$baseline_tree/bench/io" && cp -r bench/io "$baseline_tree/bench/io"
    cmake -S "$baseline_tree" -B "$baseline_tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$baseline_tree/build" --target aligncluster_read_write >&2
    binaries=("baseline=$baseline_tree/build/aligncluster_read_write" "${binaries[@]}")
fi
python3 bench/io/io_bench.py generate "$document" "$sequences" "$values"
echo "document: $sequences sequences of $values values"
python3 bench/io/io_bench.py measure "$build/aligncluster_read_write" "$document" "$sequences"
python3 bench/io/io_bench.py speed "$document" "${binaries[@]}"
