#!/usr/bin/env bash
# The browser build's tests: builds build/web/ (scripts/web.sh); replays the
# recorded games (tests/replays/) in that build under Node and compares their
# digests with the ones recorded natively; runs the drawing loops' tests
# there (the wasm loops against the plain ones); then drives the real page in
# Debian's headless Chromium (installed when missing) through puppeteer-core
# (npm ci, pinned in tests/web/package-lock.json), comparing its menu with
# the desktop's (tools/menu_picture).
#   scripts/web_test.sh [SHOTS_DIR]   (SHOTS_DIR receives screenshots of the page)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/web.sh

# The menu as the desktop composes it headless, which the page's must equal
# outside the texts.
cmake --build build/release --target menu_picture >/dev/null
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/release/tools/menu_picture build/release/Data build/native_menu
export OMBRAST_NATIVE_MENU="$PWD/build/native_menu"

echo "Replaying the recorded games in the browser build (Node):"
node build/emscripten/ombrast_replay_check.js tests/replays build/release/Data

echo "The drawing loops against the plain ones in the browser build (Node):"
NODE_PATH=/usr/share/nodejs cmake --build build/emscripten --target ombrast_web_drawing_tests
node build/emscripten/ombrast_web_drawing_tests.js --gtest_brief=1

if ! command -v chromium >/dev/null 2>&1 && [ -z "${OMBRAST_CHROMIUM:-}" ]; then
  scripts/install_packages.sh chromium
fi
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

echo "The page in headless Chromium:"
status=0
node tests/web/browser_suite.mjs build/web "${1:-}" || status=$?
if [ $status -eq 77 ]; then
  echo "browser suite skipped (see above)"
  exit 0
fi
exit $status
