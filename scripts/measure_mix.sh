#!/usr/bin/env bash
# Measures the mix as a player hears it: replays recorded games headless with
# --audio-out and prints the figures of the part where the game runs (from the
# first playing frame to the last), with the music and the effects alone too.
#   scripts/measure_mix.sh [BUILD_DIR] [NAME ...]   (default: build/release, endless_game_over boss_fight)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(endless_game_over boss_fight)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/Data" "$work/Data"
rm -f "$work/Data/Highscore.txt"
game=$(realpath "$build/ombrast")
meter=$(realpath "$build/tools/measure_audio")
has_music=0
"$game" --help | grep -q -- --music-volume && has_music=1
for name in "${names[@]}"; do
  rec=$(realpath "tests/replays/$name.rec")
  (cd "$work" && "$game" --headless --data Data --replay "$rec" --trace t.jsonl --audio-out mix.wav >/dev/null)
  first=$(awk '/"game_state":1,/ { print NR; exit }' "$work/t.jsonl")
  last=$(awk '/"game_state":1,/ { n = NR } END { print n }' "$work/t.jsonl")
  from=$(echo "($first - 1) / 60" | bc -l)
  to=$(echo "$last / 60" | bc -l)
  echo "== $name: the game from frame $((first - 1)) to $last"
  "$meter" "$work/mix.wav" "$from" "$to"
  if [ "$has_music" = 1 ]; then
    (cd "$work" && "$game" --headless --data Data --replay "$rec" --audio-out music.wav --effects-volume 0 &&
       "$game" --headless --data Data --replay "$rec" --audio-out effects.wav --music-volume 0)
    echo "-- music alone: $("$meter" "$work/music.wav" "$from" "$to" | grep -E 'integrated|peak' | tr '\n' ' ')"
    echo "-- effects alone: $("$meter" "$work/effects.wav" "$from" "$to" | grep integrated)"
  fi
done
