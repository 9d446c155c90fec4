#!/usr/bin/env bash
# The layer check itself: a small tree that obeys the rules passes, and each
# way of breaking them fails and names the file and line.
set -u
check="$(dirname "$0")/check_layers.sh"
tree=$(mktemp -d "${TMPDIR:-/tmp}/ombrast-layers-XXXXXX")
trap 'rm -rf "$tree"' EXIT
fail() { echo "check_layers_test: $*"; exit 1; }

mkdir -p "$tree/platform/base" "$tree/platform/files" "$tree/platform/facade" "$tree/platform/sdl" \
         "$tree/platform/web" "$tree/state" "$tree/enemies" "$tree/app"
printf '#pragma once\n' >"$tree/platform/base/input.hpp"
printf '#include "platform/base/input.hpp"\n' >"$tree/platform/files/files.hpp"
printf '#include "platform/files/files.hpp"\n#include <vector>\n' >"$tree/platform/facade/screen.hpp"
printf '#include <SDL.h>\n#include <SDL_ttf.h>\n#include <X11/Xlib.h>\n#include "platform/facade/screen.hpp"\n#include "platform/sdl/window.hpp"\n' \
    >"$tree/platform/sdl/window.cpp"
printf '#include <emscripten/html5.h>\n#include "platform/facade/screen.hpp"\n' >"$tree/platform/web/canvas.cpp"
printf '#include "platform/sdl/window.hpp"\n#include "platform/facade/screen.hpp"\n' >"$tree/platform/backend_choice.cpp"
printf '#include "platform/files/files.hpp"\n#include <vector>\n' >"$tree/state/game.hpp"
printf '#include "state/game.hpp"\n#include "local.hpp"\n' >"$tree/enemies/snakes.cpp"
printf '#include "enemies/snakes.hpp"\n#include "platform/backend_choice.hpp"\n' >"$tree/app/playing.cpp"
printf '#include "app/playing.hpp"\n' >"$tree/main.cpp"
out=$(bash "$check" "$tree") || fail "a tree that obeys every rule was refused: $out"

# Each case: the file, what it is given, and what the check must say of it.
cases=(
    "state/game.hpp|#include \"platform/files/files.hpp\"\n  #  include \"app/playing.hpp\"\n|state/game.hpp:2: includes \"app/playing.hpp\" from 'app', a layer above 'state'"
    "misc/util.hpp|#pragma once\n|misc/util.hpp: folder 'misc' is not a known layer"
    "platform/files/files.hpp|#include <SDL.h>\n|platform/files/files.hpp:1: includes <SDL.h>, which only a backend's folder may"
    "platform/facade/screen.hpp|#include <vector>\n#include <fontconfig/fontconfig.h>\n|platform/facade/screen.hpp:2: includes <fontconfig/fontconfig.h>, which only a backend's folder may"
    "app/playing.cpp|#include <SDL2/SDL.h>\n|app/playing.cpp:1: includes <SDL2/SDL.h>, which only a backend's folder may"
    "platform/web/canvas.cpp|#include \"platform/sdl/window.hpp\"\n|platform/web/canvas.cpp:1: includes \"platform/sdl/window.hpp\" from the backend 'sdl' into 'platform/web'"
    "platform/facade/screen.hpp|#include \"platform/sdl/window.hpp\"\n|platform/facade/screen.hpp:1: includes \"platform/sdl/window.hpp\" from the backend 'sdl' into 'platform/facade'"
    "app/playing.cpp|#include \"platform/sdl/window.hpp\"\n|app/playing.cpp:1: includes \"platform/sdl/window.hpp\" from the backend 'sdl'"
    "platform/base/input.hpp|#include \"platform/facade/screen.hpp\"\n|platform/base/input.hpp:1: includes \"platform/facade/screen.hpp\" from 'platform/facade', a layer above 'platform/base'"
    "platform/facade/screen.hpp|#include \"platform/backend_choice.hpp\"\n|platform/facade/screen.hpp:1: includes \"platform/backend_choice.hpp\", which chooses the backend, into 'platform/facade'"
    "platform/misc/util.hpp|#pragma once\n|platform/misc/util.hpp: folder 'platform/misc' is not a known platform layer or backend"
)
for case in "${cases[@]}"; do
    IFS='|' read -r file text said <<<"$case"
    saved=""
    [ -f "$tree/$file" ] && saved=$(cat "$tree/$file")
    mkdir -p "$(dirname "$tree/$file")"
    printf "$text" >"$tree/$file"
    out=$(bash "$check" "$tree") && fail "$file passed with: $text"
    grep -qF "$said" <<<"$out" || fail "expected \"$said\", got: $out"
    if [ -n "$saved" ]; then
        printf '%s\n' "$saved" >"$tree/$file"
    else
        rm -f "$tree/$file"
        rmdir "$(dirname "$tree/$file")"
    fi
    bash "$check" "$tree" >/dev/null || fail "the tree did not pass again after $file"
done
echo "check_layers_test: passed"
