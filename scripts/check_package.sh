#!/usr/bin/env bash
# Checks a built .deb: its name, its dependencies (from the shared libraries,
# plus the fonts) and that it holds the program, the data, the desktop entry,
# the metainfo, the icons and the manual page.
#   scripts/check_package.sh build/release/package/ombrast_<version>_<arch>.deb
set -euo pipefail
deb=${1:?usage: check_package.sh FILE.deb}
id=io.github.ombrast.Ombrast
fail() {
    echo "check_package: $*" >&2
    exit 1
}

[[ $(basename "$deb") =~ ^ombrast_[0-9]+\.[0-9]+\.[0-9]+_[a-z0-9]+\.deb$ ]] || fail "unexpected name $(basename "$deb")"
depends=$(dpkg-deb --field "$deb" Depends)
for dep in fonts-liberation libsdl2-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libc6; do
    grep -q "\\b$dep\\b" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for f in ./usr/bin/ombrast ./usr/share/ombrast/Data/Player.png ./usr/share/ombrast/Data/Icon.png \
    ./usr/share/ombrast/Data/Key.txt ./usr/share/ombrast/Data/KeyS.txt ./usr/share/ombrast/Data/lvl/00.png \
    ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml ./usr/share/man/man6/ombrast.6 \
    ./usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/$id.png; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
if grep -E 'Highscore\.txt|/Screens' <<<"$contents"; then fail "the package holds the player's files"; fi
echo "check_package: $(basename "$deb") passed"
