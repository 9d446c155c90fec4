#!/usr/bin/env bash
# Installs what the game needs from Debian's packages (once), then configures and
# builds it into build/<variant> (default: release). Fast when nothing changed.
#   scripts/setup.sh [release|sanitize|package]
# The package variant is the build the .deb is made from: Debian's hardening
# flags from dpkg-buildflags, /usr as its prefix, the program in /usr/games, no
# benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."

variant=${1:-release}
packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libsdl2-ttf-dev libfontconfig1-dev libx11-dev libxext-dev fonts-liberation
          libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev
          nlohmann-json3-dev libcli11-dev xvfb xauth xdotool x11-utils
          desktop-file-utils appstream appstream-util dpkg-dev lintian gettext
          clang libclang-rt-14-dev)

scripts/install_packages.sh "${packages[@]}"

case "$variant" in
  release)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DOMBRAST_SANITIZE=ON -DOMBRAST_BENCHMARKS=OFF) ;;
  package)
    # BIND_NOW, full RELRO, fortified functions, the strong stack protector.
    buildflag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBRAST_BENCHMARKS=OFF -DOMBRAST_DEBIAN_PACKAGE=ON
           -DCMAKE_INSTALL_PREFIX=/usr
           "-DCMAKE_CXX_FLAGS=$(buildflag CPPFLAGS) $(buildflag CXXFLAGS)"
           "-DCMAKE_EXE_LINKER_FLAGS=$(buildflag LDFLAGS)") ;;
  *) echo "usage: $0 [release|sanitize|package]" >&2; exit 2 ;;
esac

build=build/$variant
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja "${flags[@]}"
fi
cmake --build "$build"
