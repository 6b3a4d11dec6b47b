#!/usr/bin/env bash
# The page's figures and the native game's, measured in one run so that they share the machine's
# state: the page in headless Chromium as a phone (tests/web/page_bench.py, RUNS times), then the
# native start-up and memory (scripts/game-bench.sh) and its frame benchmarks (dualmind-bench).
# Needs `make web` and the release preset built (with its benchmarks).
# Usage: scripts/web-bench.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
release="$root/build/release"
stats="$release/server/dualmind-stats"
bench="$release/tests/dualmind-bench"
for needed in "$stats" "$bench" "$root/build/web/index.html"; do
  if [ ! -e "$needed" ]; then
    echo "web-bench: $needed is missing (make web; cmake --build --preset release)" >&2
    exit 1
  fi
done

for i in $(seq 1 "$runs"); do
  echo "== page, run $i of $runs"
  /usr/bin/python3 "$root/tests/web/page_bench.py" --site "$root/build/web" --stats "$stats"
done
echo "== native start-up and memory"
bash "$root/scripts/game-bench.sh" "$release" 20
echo "== native frames"
"$bench" --benchmark_filter='BM_GameScreenRender540x960|BM_GameRevealFrameLogicAndLayout|BM_RenderBusyFrame540x960' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
