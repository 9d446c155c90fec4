#!/usr/bin/env bash
# The game's frame work on the real page in headless Chromium without a GPU
# (tests/web/frame_times.mjs): the boss fight and the endless game of the
# replay corpus, and an endless game into wave 50 that the autopilot plays
# for the purpose (into build/timing/, in this version of the game). Not in
# CI: the figures depend on the machine.
#   scripts/web_frame_times.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/web.sh >/dev/null
cmake --build build/release --target autopilot >/dev/null
mkdir -p build/timing
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/release/tools/autopilot record build/release/Data build/timing endless_wave_50
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node tests/web/frame_times.mjs build/web tests/replays/boss_fight.rec tests/replays/endless_game_over.rec \
  build/timing/endless_wave_50.rec
