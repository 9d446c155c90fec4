#!/usr/bin/env bash
# Sets everything up and runs every test: the release build, the hardened
# package build and its Debian package, the browser build (its replays and the
# page in headless Chromium), then the whole suite again built with AddressSanitizer and
# UndefinedBehaviorSanitizer (leaks checked), then every fuzz target for a
# bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

scripts/setup.sh release
(cd build/release && ctest --output-on-failure -j "$jobs")
# The Debian package, from a build of its own with Debian's hardening flags;
# every test (the replay corpus among them) runs again on that build, and the
# .deb is checked (its contents, lintian).
deb=$(scripts/package.sh | tail -n 1)
(cd build/package && ctest --output-on-failure -j "$jobs")
scripts/check_package.sh "$deb"
# The browser build on the same data.
scripts/web_test.sh

scripts/setup.sh sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
(cd build/sanitize && ctest --output-on-failure -j "$jobs")

scripts/fuzz.sh
