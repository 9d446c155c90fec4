#!/usr/bin/env bash
# Our drawing in the browser's build beside the native one, in the same run
# on the same machine: builds bench/draw_timing/ natively (build/release) and
# to WebAssembly with SIMD (build/emscripten, run by Node), runs the two in
# turn RUNS times (default 7; each run takes the median of its own
# repetitions) and prints the medians over the runs: per scene the
# milliseconds of composing one recorded frame's draw list (and whether the
# two builds composed the same list into the same pixels), and the whole
# headless frames (playing and composing) after the first 60.
#   scripts/web_bench.sh            RUNS=9 scripts/web_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-7}
scripts/web.sh >/dev/null
export NODE_PATH=/usr/share/nodejs
cmake --build build/release --target ombrast_draw_timing >/dev/null
cmake --build build/emscripten --target ombrast_draw_timing >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for i in $(seq "$runs"); do
  build/release/bench/ombrast_draw_timing >"$out/native.$i"
  node build/emscripten/ombrast_draw_timing.js >"$out/browser.$i"
done

python3 - "$out" "$runs" <<'EOF'
import statistics, sys
out, runs = sys.argv[1], int(sys.argv[2])

def lines(side):
    rows = {}
    for i in range(1, runs + 1):
        for line in open(f"{out}/{side}.{i}"):
            f = line.split()
            rows.setdefault((f[0], f[1]), []).append(f[2:])
    return rows

native, browser = lines("native"), lines("browser")
scenes = [s for (k, s) in native if k == "draw"]
med = lambda rows, col: statistics.median(float(r[col]) for r in rows)
print(f"Our drawing of recorded draw lists, one thread, ms per frame (medians of {runs} runs):")
print(f"{'scene':<20} {'draws':>6} {'native ms':>10} {'browser ms':>11} {'ratio':>6}  same list  same pixels")
for s in scenes:
    n, b = native[("draw", s)], browser[("draw", s)]
    same = {r[2] for r in n} == {r[2] for r in b} and len({r[2] for r in n}) == 1
    pixels = {r[3] for r in n} == {r[3] for r in b} and len({r[3] for r in n}) == 1
    nm, bm = med(n, 0), med(b, 0)
    print(f"{s:<20} {n[0][1]:>6} {nm:>10.3f} {bm:>11.3f} {bm / nm:>6.2f}  {'yes' if same else 'NO':<9}  {'yes' if pixels else 'NO'}")
print(f"\nWhole headless frames (playing and composing), ms, 600 after the first 60 (medians of {runs} runs):")
print(f"{'scene':<20} {'native med':>10} {'native max':>10} {'browser med':>11} {'browser max':>11}")
for s in scenes:
    n, b = native[("frame", s)], browser[("frame", s)]
    print(f"{s:<20} {med(n, 0):>10.3f} {med(n, 1):>10.3f} {med(b, 0):>11.3f} {med(b, 1):>11.3f}")
EOF
