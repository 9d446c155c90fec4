#!/usr/bin/env bash
# Checks a built .deb: its name, its dependencies (from the shared libraries,
# plus the fonts), that it holds the program (in /usr/games), the data, the
# desktop entry, the metainfo, the icons, the manual page, the copyright file
# and the changelog, and that lintian finds no error and no warning in it.
#   scripts/check_package.sh build/package/package/ombrast_<version>_<arch>.deb
set -euo pipefail
deb=${1:?usage: check_package.sh FILE.deb}
id=io.github.ombrast.Ombrast
fail() {
    echo "check_package: $*" >&2
    exit 1
}

[[ $(basename "$deb") =~ ^ombrast_[0-9]+\.[0-9]+\.[0-9]+_[a-z0-9]+\.deb$ ]] || fail "unexpected name $(basename "$deb")"
depends=$(dpkg-deb --field "$deb" Depends)
grep -qF "fonts-liberation2 | fonts-liberation" <<<"$depends" || fail "Depends lacks the fonts: $depends"
for dep in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libc6; do
    grep -q "\\b$dep\\b" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for f in ./usr/games/ombrast ./usr/share/ombrast/Data/Player.png ./usr/share/ombrast/Data/Icon.png \
    ./usr/share/ombrast/Data/Icon_{16,32,48,64,128}.png \
    ./usr/share/ombrast/Data/Key.txt ./usr/share/ombrast/Data/KeyS.txt ./usr/share/ombrast/Data/lvl/00.png \
    ./usr/share/ombrast/Data/KeyQwerty.txt ./usr/share/ombrast/Data/KeySAzerty.txt ./usr/share/ombrast/Data/en.po \
    ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml ./usr/share/man/man6/ombrast.6.gz \
    ./usr/share/doc/ombrast/copyright ./usr/share/doc/ombrast/changelog.gz ./usr/share/lintian/overrides/ombrast \
    ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$id.png; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
if grep -E 'Highscore\.txt|Settings\.txt|/Screens|^\./usr/bin/' <<<"$contents"; then fail "the package holds the player's files or /usr/bin"; fi

# lintian, its infos shown; any error or warning fails. (As root it says that
# root is not recommended; that line is no finding.)
status=0
findings=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || status=$?
grep -v '^running with root privileges' <<<"$findings" || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings in $(basename "$deb")"
echo "check_package: $(basename "$deb") passed"
