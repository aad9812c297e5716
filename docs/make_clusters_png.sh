#!/usr/bin/env bash
# Makes docs/clusters.png: 200 noisy, shifted and partly mirrored copies of four shapes,
# clustered with mirroring and drawn with --clusters 4 (the joins below the cut and the
# band beside the rows in the colour of their flat cluster, one label per cluster at the
# middle of its rows, a triangle beside every mirrored row),
# converted with rsvg-convert (Debian's librsvg2-bin).
#   BUILD_DIR=build docs/make_clusters_png.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target aligncluster aligncluster-plot >/dev/null
python3 - > "$build/clusters-input.json" <<'PY'
import json, math, random
rng = random.Random(200)
shapes = [lambda x: math.exp(-((x - 12) / 3) ** 2) + 0.6 * math.exp(-((x - 25) / 2) ** 2),
          lambda x: (x % 30) / 30.0, lambda x: math.sin(x / 4.0), lambda x: 1.0 if 10 < x < 20 else 0.0]
sequences = []
for i in range(200):
    shape, offset = rng.randrange(4), rng.randrange(8)
    values = [shapes[shape](x + offset) + rng.gauss(0, 0.08) for x in range(32)]
    if rng.random() < 0.3:
        values.reverse()
    sequences.append({"identifier": "p%d_%s" % (i, "abcd"[shape]),
                      "tracks": [{"name": "signal", "trk": [round(v, 4) for v in values], "weight": [1] * 32}]})
print(json.dumps({"sequencecount": 200, "trackcount": 1, "usemirroring": 1, "sequencelist": sequences}))
PY
"$build/aligncluster" --quiet < "$build/clusters-input.json" > "$build/clusters-result.json"
"$build/aligncluster-plot" --clusters 4 "$build/clusters-result.json" -o "$build/clusters.svg"
rsvg-convert "$build/clusters.svg" -o docs/clusters.png
echo "docs/clusters.png: $(wc -c < docs/clusters.png) bytes" >&2
