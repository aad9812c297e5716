#!/usr/bin/env bash
# Makes docs/example.png, the README's picture: clusters the bundled example, draws the
# result with the profiles of the root's two children, and converts the SVG to PNG with
# rsvg-convert (Debian's librsvg2-bin; only this picture needs it).
#   BUILD_DIR=build-users docs/make_example_png.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target aligncluster aligncluster-plot >/dev/null
"$build/aligncluster" < examples/profiles.json 2>/dev/null > "$build/example-result.json"
children=$(jq -r 'objects | .sequencelist as $l | $l[-1] | [$l[.ss1].order, $l[.ss2].order]
                  | map(select(. > 0) | tostring) | join(",")' "$build/example-result.json")
"$build/aligncluster-plot" ${children:+--profiles "$children"} "$build/example-result.json" -o "$build/example.svg"
rsvg-convert "$build/example.svg" -o docs/example.png
echo "docs/example.png: $(wc -c < docs/example.png) bytes" >&2
