#!/usr/bin/env bash
# Re-records the replay corpus in tests/replays/: the autopilot plays every
# recording anew (or only the ones named) and writes its input script and the
# digest of its frame trace. Run it when play is meant to change, and say so in
# the commit.
#   scripts/record_replays.sh [NAME ...]          play and record again
#   scripts/record_replays.sh --digests [NAME ...] keep the recordings, rewrite only
#                                                 their digests (a change of the trace
#                                                 format, or of play the inputs still fit)
#   scripts/record_replays.sh --list              the recordings and what each covers
set -euo pipefail
cd "$(dirname "$0")/.."

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
bash scripts/setup.sh release >/dev/null
autopilot=build/release/tools/autopilot
data=build/release/Data
replays=tests/replays

case "${1:-}" in
  --list)
    exec "$autopilot" list ;;
  --digests)
    shift
    files=()
    if [ $# -eq 0 ]; then
      files=("$replays"/*.rec)
    else
      for name in "$@"; do files+=("$replays/$name.rec"); done
    fi
    "$autopilot" digest "$data" "${files[@]}" ;;
  *)
    mkdir -p "$replays"
    "$autopilot" record "$data" "$replays" "$@" ;;
esac
