#!/usr/bin/env bash
# Builds the tool and clusters the bundled example; the result document goes to
# standard output, counts and progress to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
ALIGNCLUSTER_TESTS=OFF scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target aligncluster -j "$(nproc)" >&2
build/aligncluster < examples/profiles.json
