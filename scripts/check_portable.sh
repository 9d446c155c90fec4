#!/usr/bin/env bash
# The portable library must not call into a backend's libraries: lists every
# undefined SDL, SDL_ttf, fontconfig or Xlib symbol of its objects and fails
# on any, so a second backend can link it unchanged.
#
# Usage: check_portable.sh LIBRARY.a
set -u
library=${1:?usage: check_portable.sh LIBRARY.a}
[ -f "$library" ] || { echo "check_portable: no such library: $library"; exit 2; }
symbols=$(nm -u -A "$library" 2>/dev/null) || { echo "check_portable: nm cannot read $library"; exit 2; }
found=$(grep -E ' U (SDL_|TTF_|Fc[A-Z]|X[A-Z][A-Za-z]+$|_XFlush)' <<<"$symbols")
if [ -n "$found" ]; then
    echo "check_portable: $library calls into a backend:"
    sed -E 's/^[^:]*:([^:]*):.* U /  \1: /' <<<"$found"
    exit 1
fi
echo "check_portable: $(basename "$library") calls no SDL, SDL_ttf, fontconfig or X11"
