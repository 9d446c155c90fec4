#!/usr/bin/env bash
# The page's load on a local server in headless Chromium: the time to the
# click-to-play screen, to the first menu frame and from the click to it,
# and what it downloads, as served and gzipped (tests/web/page_load.mjs).
# Not in CI: the times depend on the machine.
#   scripts/web_load.sh [LOADS]     (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/web.sh >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node tests/web/page_load.mjs build/web "${1:-5}"
