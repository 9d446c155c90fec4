#!/usr/bin/env bash
# Builds the hardened package build (scripts/setup.sh package) and packs it as
# a Debian package: build/package/package/ombrast_<version>_<arch>.deb (printed
# at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package >&2
build=build/package
rm -f "$build"/package/ombrast_*.deb
(cd "$build" && cpack -G DEB >package.log) || { cat "$build/package.log" >&2; exit 1; }
ls "$build"/package/ombrast_*.deb
