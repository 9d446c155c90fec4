#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and plays the installed game from
# another working directory, with HOME and XDG_DATA_HOME in the scratch folder:
# it must find its data, keep the highscore table, the screenshots and the
# player's own key map in $XDG_DATA_HOME/ombrast and write nothing into the
# installed tree. Then the same game from a portable copy (the program beside
# its Data/), which keeps writing into that Data/, and the program alone started
# in the directory that holds Data/, which does the same. The desktop entry and the
# metainfo must pass their validators, and the manual page must name every
# option of --help.
#
# Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail

cmake_cmd=${1:?usage: install_test.sh CMAKE BUILD_DIR}
build=$(realpath "${2:?usage: install_test.sh CMAKE BUILD_DIR}")
id=io.github.ombrast.Ombrast

work=$(mktemp -d "${TMPDIR:-/tmp}/ombrast-install-XXXXXX")
if [ "${OMBRAST_KEEP_TEST_DIRS:-}" != "" ]; then echo "kept: $work"; else trap 'rm -rf "$work"' EXIT; fi
fail() {
    echo "install_test: $*" >&2
    exit 1
}

# --- the installed files ----------------------------------------------------
DESTDIR="$work/root" "$cmake_cmd" --install "$build" --prefix /usr >"$work/install.log" ||
    fail "cmake --install failed: $(cat "$work/install.log")"
usr=$work/root/usr
# The program is in bin/, or in games/ where the build lays out the Debian package.
program=$usr/bin/ombrast
[ -e "$program" ] || program=$usr/games/ombrast
for f in "${program#"$usr/"}" share/ombrast/Data/Player.png share/ombrast/Data/lvl/00.png \
    share/ombrast/Data/Icon.png share/ombrast/Data/Icon_{16,32,48,64,128}.png \
    share/ombrast/Data/Key.txt share/ombrast/Data/KeyS.txt share/applications/$id.desktop \
    share/metainfo/$id.metainfo.xml share/man/man6/ombrast.6.gz share/doc/ombrast/copyright \
    share/doc/ombrast/changelog.gz share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$id.png; do
    [ -s "$usr/$f" ] || fail "not installed: $f"
done
for f in Highscore.txt Screens; do
    [ ! -e "$usr/share/ombrast/Data/$f" ] || fail "the player's $f was installed"
done
# The validators of the desktop entry and the metainfo, at their strictest
# offline settings: any complaint fails.
desktop-file-validate "$usr/share/applications/$id.desktop" >"$work/desktop.log" 2>&1 &&
    [ ! -s "$work/desktop.log" ] || fail "desktop-file-validate: $(cat "$work/desktop.log")"
appstreamcli validate --pedantic --no-net "$usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate --pedantic: $(cat "$work/appstream.log")"
# One pedantic hint is taken: the application id's last part is capitalised,
# as reverse-DNS ids commonly are, and renaming it would orphan launchers.
if grep -E '^[EWIP]: ' "$work/appstream.log" | grep -v '^P: [^ ]*: cid-contains-uppercase-letter '; then
    fail "appstreamcli validate --pedantic: $(cat "$work/appstream.log")"
fi
appstream-util validate-relax --nonet "$usr/share/metainfo/$id.metainfo.xml" >"$work/appstream-util.log" 2>&1 ||
    fail "appstream-util validate-relax: $(cat "$work/appstream-util.log")"
# The gzipped manual page names every option of --help and dates the release.
zcat "$usr/share/man/man6/ombrast.6.gz" >"$work/ombrast.6"
for option in $(SDL_VIDEODRIVER=dummy "$program" --help | grep -o -- '--[a-z][a-z-]*[a-z]' | sort -u); do
    grep -q -- "\\\\fB${option//-/\\\\-}\\\\fR" "$work/ombrast.6" || fail "the manual page lacks $option"
done
grep -q '^\.TH OMBRAST 6 "[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]"' "$work/ombrast.6" || fail "the manual page has no date"

# --- playing ----------------------------------------------------------------
elsewhere=$work/elsewhere
home=$work/home
mkdir -p "$elsewhere" "$home"

# The game with HOME and XDG_DATA_HOME in the scratch folder, no display.
play() {
    local xdg=$1
    shift
    (cd "$elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$xdg" \
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@")
}
# Every file of a tree with its size, time and mode.
snapshot() { (cd "$1" && find . -printf '%p %s %T@ %m\n' | sort); }

# Frames of input: 'FRAME X Y BUTTONS [KEY ...]'. Keys act on release.
{
    echo "seed 3"
    echo "10 840 390 -"; echo "11 840 390 L"; echo "14 840 390 -"   # selects tile 30, the boss
    echo "20 840 390 -"; echo "21 840 390 L"; echo "24 840 390 -"   # starts it
    echo "30 512 600 -"                                              # and stands still
    # Shot down near frame 850; from 1000 on the highscore screen takes a name:
    # Shift+T, then scan code 30.
    echo "1000 512 600 - 42"; echo "1001 512 600 - 42 20"; echo "1004 512 600 - 42"; echo "1005 512 600 -"
    echo "1010 512 600 - 30"; echo "1013 512 600 -"
    echo "1030 512 600 - 88"; echo "1033 512 600 -"   # F12
    echo "1050 512 600 - 28"; echo "1053 512 600 -"   # Enter saves, back to the menu
    echo "1070 512 600 - 1"; echo "1073 512 600 -"    # Esc quits
} >"$work/game.txt"
# The menu's "Highscore" button, F12, Esc back, Esc quits.
printf '%s\n' "10 510 725 -" "11 510 725 L" "14 510 725 -" "30 510 725 - 88" "33 510 725 -" \
    "50 510 725 - 1" "53 510 725 -" "70 510 725 - 1" "73 510 725 -" >"$work/visit.txt"
old_table() { for i in 0 1 2 3 4 5 6 7 8 9; do printf 'Old%d|-%d\r\n' "$i" $((i + 1)); done; }
expected_table() {
    printf '%s|0\r\n' "$1"
    old_table | head -n 9
}

installed_before=$(snapshot "$work/root")
xdg=$work/xdg
player=$xdg/ombrast

# A first start: the player's directory is made, with Screens/ inside.
play "$xdg" "$program" --headless --input "$work/visit.txt" --frames 500 >"$work/visit.out" 2>"$work/visit.err" ||
    fail "the installed game failed: $(cat "$work/visit.err")"
[ -d "$player/Screens" ] || fail "no $player/Screens"
[ "$(cat "$work/visit.out")" = "$player/Screens/Screen_0.png" ] || fail "F12 printed '$(cat "$work/visit.out")'"
[ "$(head -c 8 "$player/Screens/Screen_0.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "Screen_0.png is no PNG"
[ -f "$player/Highscore.txt" ] || fail "no Highscore.txt in $player"

# A lost game named with the player's own key map, which types z for code 30.
old_table >"$player/Highscore.txt"
printf '30=z\n' >"$player/Key.txt"
play "$xdg" "$program" --headless --input "$work/game.txt" --frames 2000 >"$work/game.out" 2>"$work/game.err" ||
    fail "the installed game failed: $(cat "$work/game.err")"
[ "$(cat "$player/Highscore.txt")" = "$(expected_table Tz)" ] ||
    fail "the installed game saved: $(cat -v "$player/Highscore.txt")"
[ "$(cat "$work/game.out")" = "$player/Screens/Screen_1.png" ] || fail "F12 printed '$(cat "$work/game.out")'"
[ -s "$player/Screens/Screen_1.png" ] || fail "no second screenshot"

[ "$(snapshot "$work/root")" = "$installed_before" ] || fail "the game wrote into the installed tree"
[ -z "$(ls -A "$elsewhere")" ] || fail "the game wrote into its working directory: $(ls -A "$elsewhere")"
[ -z "$(ls -A "$home")" ] || fail "the game wrote into HOME although XDG_DATA_HOME was set"

# --- no HOME at all (env -i): the home comes from the user database ------------
# Played as nobody, whose home (/nonexistent) nobody may create: both saves say
# in one line where they could not go, and the game plays on. Only root can
# start a game as another user; others skip this part.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && getent passwd nobody >/dev/null; then
    nobody_home=$(getent passwd nobody | cut -d: -f6)
    chmod 755 "$work"
    # The leak checker's suppressions must be readable by nobody too, and the
    # checkout they come from may be closed to others (a clone below /root).
    nobody_lsan=${LSAN_OPTIONS:-}
    if [[ $nobody_lsan =~ suppressions=([^:]+) ]]; then
        cp "${BASH_REMATCH[1]}" "$work/lsan.supp"
        chmod 644 "$work/lsan.supp"
        nobody_lsan=${nobody_lsan/"${BASH_REMATCH[1]}"/"$work/lsan.supp"}
    fi
    (cd "$elsewhere" && setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        env -i SDL_AUDIODRIVER=dummy ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} \
        ${nobody_lsan:+LSAN_OPTIONS=$nobody_lsan} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
        "$program" --headless --input "$work/visit.txt" --frames 500 >"$work/nobody.out" 2>"$work/nobody.err") ||
        fail "the game without HOME failed: $(cat "$work/nobody.err")"
    if [ -d "$nobody_home" ]; then
        grep -qF "$nobody_home/.local/share/ombrast/Screens/" "$work/nobody.out" ||
            fail "without HOME the screenshot did not go below $nobody_home: $(cat "$work/nobody.out" "$work/nobody.err")"
    else
        [ "$(cat "$work/nobody.err")" = "$(printf 'ombrast: the screenshot was not saved: cannot create %s\nombrast: the highscore table was not saved: cannot create %s' \
            "$nobody_home/.local/share/ombrast" "$nobody_home/.local/share/ombrast")" ] ||
            fail "without HOME the saves said: $(cat "$work/nobody.err")"
    fi
    [ "$(snapshot "$work/root")" = "$installed_before" ] || fail "the game without HOME wrote into the installed tree"
fi

# --- a portable copy: the program beside its Data/ -----------------------------
portable=$work/portable
mkdir -p "$portable"
cp "$build/ombrast" "$portable/"
cp -r "$build/Data" "$portable/Data"
rm -rf "$portable/Data/Screens" "$portable/Data/Highscore.txt"
mkdir "$portable/Data/Screens"
old_table >"$portable/Data/Highscore.txt"
play "$work/xdg-unused" "$portable/ombrast" --headless --input "$work/game.txt" --frames 2000 \
    >"$work/portable.out" 2>"$work/portable.err" || fail "the portable game failed: $(cat "$work/portable.err")"
[ "$(cat "$portable/Data/Highscore.txt")" = "$(expected_table Ta)" ] ||
    fail "the portable game saved: $(cat -v "$portable/Data/Highscore.txt")"
[ "$(cat "$work/portable.out")" = "$portable/Data/Screens/Screen_0.png" ] || fail "F12 printed '$(cat "$work/portable.out")'"
[ ! -e "$work/xdg-unused" ] || fail "the portable game made a user data directory"
[ -z "$(ls -A "$elsewhere")" ] || fail "the portable game wrote into its working directory"

# --- the program alone, started where Data/ is (the rule of old) ---------------
mkdir -p "$work/bare" "$work/here"
cp "$build/ombrast" "$work/bare/"
mv "$portable/Data" "$work/here/Data"
rm -f "$work/here/Data/Screens/"*.png
printf 'B|5\r\nA|10\r\n' >"$work/here/Data/Highscore.txt"
(cd "$work/here" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$work/xdg-unused" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$work/bare/ombrast" --headless --input "$work/visit.txt" \
    --frames 500 >"$work/here.out" 2>"$work/here.err") || fail "the game in Data's directory failed: $(cat "$work/here.err")"
[ "$(cat "$work/here.out")" = "$work/here/Data/Screens/Screen_0.png" ] || fail "F12 printed '$(cat "$work/here.out")'"
[ "$(cat "$work/here/Data/Highscore.txt")" = "$(printf 'A|10\r\nB|5\r')" ] ||
    fail "the table in Data/ was not rewritten sorted: $(cat -v "$work/here/Data/Highscore.txt")"
[ ! -e "$work/xdg-unused" ] || fail "the game in Data's directory made a user data directory"

echo "install_test: passed"
