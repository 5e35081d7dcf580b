#!/usr/bin/env bash
# Builds and runs every test: native (CTest), front end (Vitest), end-to-end
# (the real application under Xvfb, driven through WebKitWebDriver).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"

echo "== native tests"
# Tests that need a display get a virtual one.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)"

echo "== front-end tests"
(cd "$root/frontend" && npm test)

echo "== end-to-end tests"
(cd "$root/e2e" && { [ node_modules/.stamp -nt package-lock.json ] || { npm ci --no-audit --no-fund && touch node_modules/.stamp; }; } && QUILLPANE_BIN="$root/build/quillpane" timeout 1500 npm test)
