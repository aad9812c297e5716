#!/usr/bin/env bash
# Runs the viewer's browser tests when Node, Chromium and puppeteer-core are on the
# machine (scripts/setup.sh installs them); otherwise says what is missing and exits 77,
# which ctest counts as skipped.
# Usage: run.sh TOOL PLOT EXPORT ARTEFACT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "skipped: $1 (scripts/setup.sh installs it)"; exit 77; }
command -v node >/dev/null 2>&1 || skip "no node"
chromium=$(command -v chromium || command -v chromium-browser || true)
[[ -n $chromium ]] || skip "no chromium"
[[ -d $here/node_modules/puppeteer-core ]] || skip "no puppeteer-core in tests/viewer/node_modules"
exec node "$here/viewer_test.mjs" "$1" "$2" "$3" "$chromium" "$4"
