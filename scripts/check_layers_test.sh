#!/usr/bin/env bash
# The layer check itself: a small tree that obeys the rule passes, and each way
# of breaking it (an include up, an unknown folder) fails and names the line.
set -u
check="$(dirname "$0")/check_layers.sh"
tree=$(mktemp -d "${TMPDIR:-/tmp}/ombrast-layers-XXXXXX")
trap 'rm -rf "$tree"' EXIT
fail() { echo "check_layers_test: $*"; exit 1; }

mkdir -p "$tree/platform" "$tree/state" "$tree/enemies" "$tree/app"
printf '#pragma once\n' >"$tree/platform/files.hpp"
printf '#include "platform/files.hpp"\n#include <vector>\n' >"$tree/state/game.hpp"
printf '#include "state/game.hpp"\n#include "local.hpp"\n' >"$tree/enemies/snakes.cpp"
printf '#include "enemies/snakes.hpp"\n' >"$tree/app/playing.cpp"
printf '#include "app/playing.hpp"\n' >"$tree/main.cpp"
bash "$check" "$tree" >/dev/null || fail "a tree whose includes all point down was refused"

printf '#include "platform/files.hpp"\n  #  include "app/playing.hpp"\n' >"$tree/state/game.hpp"
out=$(bash "$check" "$tree") && fail "an include from state/ up into app/ passed"
grep -q 'state/game.hpp:2: includes "app/playing.hpp"' <<<"$out" || fail "the upward include was not named: $out"

printf '#include "platform/files.hpp"\n' >"$tree/state/game.hpp"
mkdir -p "$tree/misc"
printf '#pragma once\n' >"$tree/misc/util.hpp"
out=$(bash "$check" "$tree") && fail "a folder outside the layers passed"
grep -q "misc/util.hpp: folder 'misc' is not a known layer" <<<"$out" || fail "the unknown folder was not named: $out"
echo "check_layers_test: passed"
