#!/usr/bin/env bash
# A real window under Xvfb, which has no window manager. On a 1280x1024
# screen: start the game windowed (1024x768, centred), see its icon, switch to
# full screen and back with F11 (the figure stays, the pointer is sent to it),
# click a menu tile, open "Steuerung", take a screenshot with F12, leave with a
# click, start a game, pause and resume it with P, leave with Esc twice and
# require exit code 0, the PNG in Data/Screens and all of it in the frame
# trace. On an 800x600 screen: the window opens fully visible.
#
# Usage: xvfb_smoke.sh OMBRAST_EXECUTABLE DATA_DIR
# Exit codes: 0 passed, 1 failed, 77 skipped (no xvfb-run or xdotool).
set -u

skip=77
exe=${1:?usage: xvfb_smoke.sh OMBRAST_EXECUTABLE DATA_DIR}
data=${2:?usage: xvfb_smoke.sh OMBRAST_EXECUTABLE DATA_DIR}
exe=$(realpath "$exe") || exit 1
data=$(realpath "$data") || exit 1

if [ "${XVFB_SMOKE_INNER:-}" != 1 ]; then
    for tool in xvfb-run xdotool Xvfb timeout; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "xvfb_smoke: $tool is not installed; skipped"
            exit $skip
        fi
    done
    work=$(mktemp -d "${TMPDIR:-/tmp}/ombrast-xvfb-XXXXXX")
    # XVFB_SMOKE_KEEP=1 keeps the working copy for a look at the screenshot.
    if [ "${XVFB_SMOKE_KEEP:-}" = 1 ]; then echo "xvfb_smoke: working in $work"; else trap 'rm -rf "$work"' EXIT; fi
    cp -r "$data" "$work/Data"
    mkdir -p "$work/Data/Screens"
    rm -f "$work"/Data/Screens/*.png
    # The whole run is bounded; the inner part bounds every wait on its own too.
    XVFB_SMOKE_INNER=1 XVFB_SMOKE_WORK="$work" XVFB_SMOKE_SCREEN=large timeout 100 \
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$exe" "$data"
    status=$?
    if [ $status -eq 124 ]; then echo "xvfb_smoke: timed out"; exit 1; fi
    [ $status -eq 0 ] || exit $status
    XVFB_SMOKE_INNER=1 XVFB_SMOKE_WORK="$work" XVFB_SMOKE_SCREEN=small timeout 40 \
        xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" bash "$0" "$exe" "$data"
    status=$?
    if [ $status -eq 124 ]; then echo "xvfb_smoke: timed out on the small screen"; exit 1; fi
    exit $status
fi

# --- inside the X server --------------------------------------------------
work=$XVFB_SMOKE_WORK
cd "$work" || exit 1
unset SDL_VIDEODRIVER
export SDL_VIDEODRIVER=x11

fail() {
    echo "xvfb_smoke: $*"
    [ -s "$work/game.err" ] && sed 's/^/  game: /' "$work/game.err"
    kill "$game" 2>/dev/null
    exit 1
}

trace="$work/trace-$XVFB_SMOKE_SCREEN.jsonl"
# Under a real X display SDL's dbus connection and the GL driver it loads keep
# a few blocks until the process ends; they are not ours, so this one run skips
# the leak check (every headless test still makes it).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$exe" --windowed --data "$work/Data" --trace "$trace" >"$work/game.out" 2>"$work/game.err" &
game=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ombrast$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "the window did not appear"
sleep 1
# The window shows the game's icon in every size (Data/Icon.png, 256 pixels
# square, first, and Data/Icon_16.png to Icon_128.png): walks _NET_WM_ICON's
# width, height, pixels and names the sizes it holds.
if command -v xprop >/dev/null 2>&1; then
    sizes=$(xprop -id "$window" -len 1000000 -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null | sed 's/^[^=]*=//' | tr ',' '\n' |
            awk 'NF { v[n++] = $1 } END { for (i = 0; i + 1 < n; i += 2 + v[i] * v[i + 1]) printf "%dx%d ", v[i], v[i + 1] }')
    [ "$sizes" = "256x256 16x16 32x32 48x48 64x64 128x128 " ] || fail "the window's icons are not every size: '$sizes'"
fi
# The desktop entry's StartupWMClass ties the window to its launcher.
if command -v xprop >/dev/null 2>&1; then
    case "$(xprop -id "$window" WM_CLASS 2>/dev/null)" in
        *'"ombrast"'*) ;;
        *) fail "the window's class is not ombrast: $(xprop -id "$window" WM_CLASS 2>&1)" ;;
    esac
fi
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5

# The window's place and size on the screen, as "X Y WIDTH HEIGHT".
geometry() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$')"
    echo "$X $Y $WIDTH $HEIGHT"
}
expect_geometry() {
    local got
    got=$(geometry)
    [ "$got" = "$1" ] || fail "$2: the window is at $got (x y width height), not $1"
}
# The pointer on the screen, as "X Y".
pointer() {
    local X Y SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell | grep -E '^(X|Y)=[0-9-]+$')"
    echo "$X $Y"
}

# After Esc in the menu: the game ends within 10 s with exit code 0.
expect_clean_end() {
    for _ in $(seq 1 100); do
        kill -0 "$game" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$game" 2>/dev/null; then fail "the game did not end after Esc in the menu"; fi
    wait "$game"
    local code=$?
    [ $code -eq 0 ] || fail "the game ended with exit code $code${1:+ $1}"
}

# Pointer at (x, y) in the window; the button is held over several frames so
# that the game sees it go down and up.
click_at() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
    sleep 0.3
}
# Key actions fire when the key is released; hold it for a few frames first.
press() {
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
    sleep 0.3
}

if [ "$XVFB_SMOKE_SCREEN" = small ]; then
    # 1024x768 does not fit an 800x600 screen: the largest 4:3 window that does.
    read -r x y w h <<<"$(geometry)"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 800 ] && [ $((y + h)) -le 600 ] ||
        fail "the window ($x $y $w $h) is not fully visible on 800x600"
    [ $((w * 3)) -eq $((h * 4)) ] || fail "the window ($w x $h) is not 4:3"
    [ "$w" -eq 800 ] || fail "the window ($w x $h) is not the largest that fits"
    press Escape
    expect_clean_end "on the small screen"
    echo "xvfb_smoke: passed on 800x600 ($w x $h at $x,$y)"
    exit 0
fi

expect_geometry "128 128 1024 768" "--windowed on 1280x1024"
# F11 without a window manager, both ways. The pointer stands at (300, 200) in
# the picture; full screen shows the picture at 1280x960 from y = 32, so the
# pointer is sent to (375, 282), and back in the window to (428, 328).
xdotool mousemove --window "$window" 300 200
sleep 0.5
press F11
sleep 0.7
expect_geometry "0 0 1280 1024" "after F11 to full screen"
[ "$(pointer)" = "375 282" ] || fail "after F11 the pointer is at $(pointer), not on the figure at 375 282"
press F11
sleep 0.7
expect_geometry "128 128 1024 768" "after F11 back to the window"
[ "$(pointer)" = "428 328" ] || fail "after F11 back the pointer is at $(pointer), not on the figure at 428 328"

click_at 180 60   # tile "01": selects it
click_at 175 725  # "Steuerung"
sleep 0.5
press F12

shot=""
for _ in $(seq 1 50); do
    shot=$(ls "$work"/Data/Screens/Screen_*.png 2>/dev/null | head -n 1)
    [ -n "$shot" ] && [ -s "$shot" ] && break
    shot=""
    sleep 0.1
done
[ -n "$shot" ] || fail "F12 on the controls screen saved no screenshot"
if [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    fail "$shot is not a PNG"
fi

click_at 500 400  # a click leaves the help screen
sleep 0.3
click_at 180 60   # tile "01": selects it again (the menu starts on "00")
click_at 180 60   # and starts the game
sleep 0.5
press p           # pause
sleep 0.5
press p           # and go on
sleep 0.3
press Escape      # back to the menu
sleep 0.3
press Escape      # quits

expect_clean_end
# The trace tells what the game saw of the pointer: tile 01 selected, then the
# controls screen (state 3), then the menu again.
grep -q '"game_state":0,.*"menu_tile":1,' "$trace" || fail "the click on tile 01 did not select it"
grep -q '"game_state":3,' "$trace" || fail "the click on Steuerung did not open the controls screen"
# The game saw the pointer at (300, 200) through both switches and at tile 01 next.
moves=$(grep -o '"mouse_x":[0-9]*,"mouse_y":[0-9]*' "$trace" | sed 's/"mouse_x"://; s/"mouse_y"://' | uniq)
echo "$moves" | grep -A1 -x '300,200' | tail -n 1 | grep -qx '180,60' ||
    fail "the figure moved while F11 switched: $(echo "$moves" | tr '\n' ' ')"
first() { grep -n "$1" "$trace" | head -n 1 | cut -d: -f1; }
controls=$(first '"game_state":3,')
playing=$(first '"game_state":1,')
back=$(tail -n +"$controls" "$trace" | grep -n '"game_state":0,' | head -n 1 | cut -d: -f1)
[ -n "$back" ] && [ -n "$playing" ] && [ $((controls + back)) -lt "$playing" ] ||
    fail "the click did not leave the controls screen before the game started"
paused=$(first '"game_state":1,"paused":true,')
[ -n "$paused" ] || fail "P did not pause the game"
tail -n +"$paused" "$trace" | grep -q '"game_state":1,"paused":false,' || fail "P did not resume the game"
[ "$(tail -n 1 "$trace" | grep -o '"game_state":[0-9]')" = '"game_state":0' ] ||
    fail "the game did not end in the menu"
echo "xvfb_smoke: passed ($(basename "$shot"))"
exit 0
