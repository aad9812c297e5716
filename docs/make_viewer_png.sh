#!/usr/bin/env bash
# Makes docs/viewer.png, the viewer page of 2001 profiles: the bundled example's shapes
# with 667 copies each (examples/make_profiles.py), clustered by the tool (a few seconds),
# written by aligncluster-plot --html and photographed by headless Chromium.
#   BUILD_DIR=build docs/make_viewer_png.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target aligncluster aligncluster-plot >/dev/null
python3 - > "$build/viewer-input.json" <<'PYTHON'
import sys
sys.path.insert(0, "examples")
import make_profiles
make_profiles.COPIES_PER_SHAPE = 667
make_profiles.main()
PYTHON
"$build/aligncluster" < "$build/viewer-input.json" 2>/dev/null > "$build/viewer-result.json"
"$build/aligncluster-plot" --html -o "$build/viewer.html" "$build/viewer-result.json"
chromium --headless=new --no-sandbox --disable-gpu --hide-scrollbars --window-size=1400,800 \
  --screenshot="$PWD/docs/viewer.png" "file://$PWD/$build/viewer.html" >/dev/null 2>&1
echo "docs/viewer.png: $(wc -c < docs/viewer.png) bytes" >&2
