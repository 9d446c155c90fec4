#!/usr/bin/env bash
# Builds the browser version into build/web/: index.html, the game's .js and
# .wasm and its data (ombrast.data). Installs Emscripten and the stb headers
# from Debian's packages when missing; the game data come from the desktop
# build's own tools (scripts/setup.sh's build/release).
#   scripts/web.sh            build
#   scripts/web.sh --serve    build, then serve build/web/ on 127.0.0.1
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten libstb-dev fonts-liberation nlohmann-json3-dev libcli11-dev libgtest-dev python3 cmake ninja-build)
scripts/install_packages.sh "${packages[@]}"

# Debian's Emscripten runs its tools on Debian's Node modules.
export NODE_PATH=/usr/share/nodejs

# The data, icons and sounds, made natively.
native=build/release
if [ ! -f "$native/build.ninja" ]; then
  scripts/setup.sh release >/dev/null
fi
cmake --build "$native" --target game_data game_sounds desktop_files

tree=build/emscripten
if [ ! -f "$tree/build.ninja" ]; then
  emcmake cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DOMBRAST_DATA_SOURCE="$PWD/$native/Data" -DOMBRAST_ICON="$PWD/$native/icons/64.png" \
    -DOMBRAST_PAGE_DIR="$PWD/build/web" >/dev/null
fi
cmake --build "$tree"
echo "build/web/ holds the page: copy it to any static web host"

if [ "${1:-}" = "--serve" ]; then
  port=${PORT:-8026}
  echo "Serving at http://127.0.0.1:$port/ (Ctrl-C ends)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
fi
