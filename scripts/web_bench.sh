#!/usr/bin/env bash
# Our drawing in the browser's build beside the native one, in the same run
# on the same machine: builds bench/draw_timing/ natively (build/release) and
# to WebAssembly with SIMD (build/emscripten), runs the three in turn RUNS
# times (default 7; each run takes the median of its own repetitions): the
# native build, the wasm one in headless Chromium (on a page of its own, V8
# as the browser ships it) and the same under Node, and prints the medians
# over the runs: per scene the milliseconds of composing one recorded
# frame's draw list (and whether the builds composed the same list into the
# same pixels), and the whole headless frames (playing and composing) after
# the first 60. Chromium's clock is coarsened to 0.1 ms, which the frames'
# figures show; the drawing's are means over 60 frames.
#   scripts/web_bench.sh            RUNS=9 scripts/web_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-7}
scripts/web.sh >/dev/null
export NODE_PATH=/usr/share/nodejs
cmake --build build/release --target ombrast_draw_timing >/dev/null
cmake --build build/emscripten --target ombrast_draw_timing ombrast_draw_timing_page >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for i in $(seq "$runs"); do
  build/release/bench/ombrast_draw_timing >"$out/native.$i"
  node tests/web/draw_timing.mjs build/emscripten/draw_timing_page >"$out/browser.$i"
  node build/emscripten/ombrast_draw_timing.js >"$out/node.$i"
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

native, browser, node = lines("native"), lines("browser"), lines("node")
scenes = [s for (k, s) in native if k == "draw"]
med = lambda rows, col: statistics.median(float(r[col]) for r in rows)
print(f"Our drawing of recorded draw lists, one thread, ms per frame (medians of {runs} runs):")
print(f"{'scene':<20} {'draws':>6} {'native ms':>10} {'Chromium ms':>11} {'ratio':>6} {'Node ms':>8} {'ratio':>6}  same list  same pixels")
for s in scenes:
    n, b, j = native[("draw", s)], browser[("draw", s)], node[("draw", s)]
    alike = lambda col: len({r[col] for r in n + b + j}) == 1
    nm, bm, jm = med(n, 0), med(b, 0), med(j, 0)
    print(f"{s:<20} {n[0][1]:>6} {nm:>10.3f} {bm:>11.3f} {bm / nm:>6.2f} {jm:>8.3f} {jm / nm:>6.2f}  "
          f"{'yes' if alike(2) else 'NO':<9}  {'yes' if alike(3) else 'NO'}")
print(f"\nWhole headless frames (playing and composing), ms, 600 after the first 60 (medians of {runs} runs):")
print(f"{'scene':<20} {'native med':>10} {'native max':>10} {'Chromium med':>12} {'Chromium max':>12} {'Node med':>8} {'Node max':>8}")
for s in scenes:
    n, b, j = native[("frame", s)], browser[("frame", s)], node[("frame", s)]
    print(f"{s:<20} {med(n, 0):>10.3f} {med(n, 1):>10.3f} {med(b, 0):>12.3f} {med(b, 1):>12.3f} {med(j, 0):>8.3f} {med(j, 1):>8.3f}")
EOF
