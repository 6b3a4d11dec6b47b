#!/usr/bin/env bash
# The timeline facility against GSAP on the same workload, in the same run: 64,000 float tweens
# advanced by one frame of 1/60 s, each side pinned to the same single core. Prints both medians
# and their ratio (wall-clock medians, as the peer can only measure those), and fails when ours
# is over 1.0 ms or over one fifth of GSAP's.
#
#   scripts/tween-bench.sh [BUILD_DIR]      (default build/release; build it first)
#   scripts/tween-bench.sh --counts [BUILD_DIR]
#       both sides at 1,000, 8,000, 64,000 and 256,000 tweens (COUNTS), interleaved run by run
#       (RUNS, default 3): each run measures ours then the peer at every count, each side the
#       median of 300 single frames after 60 warm-up frames; prints the range of each side and of
#       the per-run ratio, and fails when a ratio is over one fifth.
#
# GSAP is a benchmark peer only, never a dependency of the game: it is installed with npm into
# tests/bench/gsap (from its lock file) on first use and driven headless in Node. Node and npm
# are not among the game's dependencies; on Debian: apt-get install -y nodejs npm.
# BENCH_CPU picks the core (default 2).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
mode=single
if [ "${1:-}" = "--counts" ]; then
  mode=counts
  shift
fi
build="${1:-build/release}"
peer="$root/tests/bench/gsap"
cpu="${BENCH_CPU:-2}"

bench=""
for candidate in "$build/tests/dualmind-bench" "$build/tests/bench/dualmind-bench"; do
  [ -x "$candidate" ] && { bench="$candidate"; break; }
done
[ -n "$bench" ] || { echo "error: no dualmind-bench under $build; build with: cmake --preset release && cmake --build --preset release --target dualmind-bench" >&2; exit 1; }
for tool in node npm taskset; do
  command -v "$tool" >/dev/null || { echo "error: $tool is missing (benchmark only: apt-get install -y nodejs npm)" >&2; exit 1; }
done
if [ ! -f "$peer/node_modules/gsap/package.json" ]; then
  echo "installing the GSAP peer into tests/bench/gsap" >&2
  (cd "$peer" && npm ci --no-audit --no-fund --ignore-scripts >&2)
fi

if [ "$mode" = counts ]; then
  runs="${RUNS:-3}"
  counts="${COUNTS:-1000 8000 64000 256000}"
  rows=""
  for run in $(seq 1 "$runs"); do
    for n in $counts; do
      ours="$(taskset -c "$cpu" "$bench" --benchmark_filter="^TweenFloatFieldsFrames/$n/" --benchmark_format=json 2>/dev/null |
        node -e 'let t="";process.stdin.on("data",d=>t+=d).on("end",()=>{const b=JSON.parse(t).benchmarks[0];
          if(!b||b.error_occurred){process.exit(1)}console.log(b.median_frame_ms)})')"
      theirs="$(cd "$peer" && TWEENS="$n" taskset -c "$cpu" node tween-peer.js |
        node -e 'let t="";process.stdin.on("data",d=>t+=d).on("end",()=>console.log(JSON.parse(t).median_ms))')"
      rows+="$n $run $ours $theirs"$'\n'
      echo "run $run, $n tweens: ours $ours ms, peer $theirs ms" >&2
    done
  done
  ROWS="$rows" CPU="$cpu" node -e '
const by = new Map();
for (const line of process.env.ROWS.trim().split("\n")) {
  const [n, run, ours, peer] = line.split(" ").map(Number);
  if (!by.has(n)) by.set(n, []);
  by.get(n).push({ ours, peer, ratio: ours / peer });
}
const range = (xs, d) => `${Math.min(...xs).toFixed(d)}-${Math.max(...xs).toFixed(d)}`;
let worst = 0;
console.log(`float tweens, one frame, median of 300 frames each side, one core (cpu ${process.env.CPU}), runs interleaved`);
console.log("  tweens   ours (ms)        peer (ms)        ratio ours/peer");
for (const [n, rs] of by) {
  const ratios = rs.map(r => r.ratio);
  worst = Math.max(worst, ...ratios);
  console.log(`  ${String(n).padStart(6)}   ${range(rs.map(r => r.ours), 4).padEnd(15)}  ${range(rs.map(r => r.peer), 4).padEnd(15)}  ${range(ratios, 3)}`);
}
const ok = worst <= 0.2;
console.log(ok ? "  every ratio within 1/5" : `  OUTSIDE the target: a ratio of ${worst.toFixed(3)} is over 1/5`);
process.exit(ok ? 0 : 1);
'
  exit $?
fi

ours_json="$(taskset -c "$cpu" "$bench" --benchmark_filter='^TweenFloatFields(/|$)' --benchmark_format=json 2>/dev/null)"
peer_json="$(cd "$peer" && taskset -c "$cpu" node tween-peer.js)"

CPU="$cpu" OURS="$ours_json" PEER="$peer_json" node -e '
const ours = JSON.parse(process.env.OURS).benchmarks
  .find(b => /^TweenFloatFields(\/|$)/.test(b.run_name) && b.aggregate_name === "median");
const peer = JSON.parse(process.env.PEER);
if (!ours) { console.error("error: no median of TweenFloatFields in the benchmark output"); process.exit(1); }
const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[ours.time_unit];
const oursMs = ours.real_time * scale;
const ratio = oursMs / peer.median_ms;
console.log(`64,000 float tweens, one frame, one core (cpu ${process.env.CPU})`);
console.log(`  timeline facility  median ${oursMs.toFixed(3)} ms (CPU time ${(ours.cpu_time * scale).toFixed(3)} ms)`);
console.log(`  GSAP ${peer.version} (Node ${process.versions.node})  median ${peer.median_ms.toFixed(3)} ms`);
console.log(`  ratio ours/GSAP    ${ratio.toFixed(3)}  (GSAP takes ${(1 / ratio).toFixed(1)} times as long)`);
const ok = oursMs <= 1.0 && ratio <= 0.2;
console.log(ok ? "  within the targets (<= 1.0 ms, <= 1/5 of GSAP)" : "  OUTSIDE the targets (<= 1.0 ms, <= 1/5 of GSAP)");
process.exit(ok ? 0 : 1);
'
