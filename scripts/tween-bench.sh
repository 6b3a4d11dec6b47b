#!/usr/bin/env bash
# The timeline facility against GSAP on the same workload, in the same run: 64,000 float tweens
# advanced by one frame of 1/60 s, each side pinned to the same single core. Prints both medians
# and their ratio (wall-clock medians, as the peer can only measure those), and fails when ours
# is over 1.0 ms or over one fifth of GSAP's.
#
#   scripts/tween-bench.sh [BUILD_DIR]      (default build/release; build it first)
#
# GSAP is a benchmark peer only, never a dependency of the game: it is installed with npm into
# tests/bench/gsap (from its lock file) on first use and driven headless in Node. Node and npm
# are not among the game's dependencies; on Debian: apt-get install -y nodejs npm.
# BENCH_CPU picks the core (default 2).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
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
