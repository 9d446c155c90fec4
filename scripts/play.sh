#!/usr/bin/env bash
# Sets everything up and starts the game. Extra arguments go to the game
# (for example --windowed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
cd build/release
exec ./ombrast "$@"
