#!/usr/bin/env bash
# A real window under Xvfb: start the game windowed, see its icon, click a menu
# tile, open "Steuerung", take a screenshot with F12, leave with Esc twice and
# require exit code 0 and the PNG in Data/Screens.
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
    XVFB_SMOKE_INNER=1 XVFB_SMOKE_WORK="$work" timeout 120 \
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$exe" "$data"
    status=$?
    if [ $status -eq 124 ]; then echo "xvfb_smoke: timed out"; exit 1; fi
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

"$exe" --windowed --data "$work/Data" --trace "$work/trace.jsonl" >"$work/game.out" 2>"$work/game.err" &
game=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ombrast$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "the window did not appear"
sleep 1
# The window shows the game's icon (Data/Icon.png, 256 pixels square).
if command -v xprop >/dev/null 2>&1; then
    case "$(xprop -id "$window" -f _NET_WM_ICON 32c -len 16 _NET_WM_ICON 2>/dev/null)" in
        *"= 256, 256"*) ;;
        *) fail "the window has no 256x256 icon" ;;
    esac
fi
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5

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

press Escape      # back to the menu
sleep 0.3
press Escape      # quits

for _ in $(seq 1 100); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$game" 2>/dev/null; then fail "the game did not end after Esc in the menu"; fi
wait "$game"
code=$?
[ $code -eq 0 ] || fail "the game ended with exit code $code"
# The trace tells what the game saw of the pointer: tile 01 selected, then the
# controls screen (state 3), then the menu again.
grep -q '"game_state":0,.*"menu_tile":1,' "$work/trace.jsonl" || fail "the click on tile 01 did not select it"
grep -q '"game_state":3,' "$work/trace.jsonl" || fail "the click on Steuerung did not open the controls screen"
[ "$(tail -n 1 "$work/trace.jsonl" | grep -o '"game_state":[0-9]')" = '"game_state":0' ] ||
    fail "the game did not end in the menu"
echo "xvfb_smoke: passed ($(basename "$shot"))"
exit 0
