#!/usr/bin/env bash
# Start-up figures of the game: process start to the first rendered frame, headless and in a
# window (under Xvfb when it is installed), and the peak memory of a headless pass through a pack.
# Usage: scripts/game-bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build/release}"
runs="${2:-20}"
game="$build/app/dualmind"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
offline=(--service-url http://127.0.0.1:9)

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Headless: the whole process, from exec to the PNG of its first frame written and the quit hooks
# run, so the figure is an upper bound of start to first frame.
printf 'screenshot %s/first.png\nquit\n' "$work" >"$work/first.script"
for i in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  "$game" --headless --script "$work/first.script" --data-dir "$work/data" "${offline[@]}" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
done | median | awk '{printf "headless start to first frame (median of runs): %.1f ms\n", $1/1000}'

# Windowed: the game logs when its first frame is presented, measured from process start.
if command -v xvfb-run >/dev/null; then
  for i in $(seq 1 "$runs"); do
    rm -f "$work/data/dualmind.log"
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      "$0" --data-dir "$1" --service-url http://127.0.0.1:9 >/dev/null 2>&1 &
      pid=$!
      for _ in $(seq 1 400); do
        grep -q "First frame drawn" "$1/dualmind.log" 2>/dev/null && break
        sleep 0.01
      done
      kill -TERM $pid; wait $pid' "$game" "$work/data" || true
    sed -n 's/.*First frame drawn \([0-9]*\) ms.*/\1/p' "$work/data/dualmind.log" | head -n 1
  done | median | awk '{printf "windowed (Xvfb) start to first frame (median of runs): %s ms\n", $1}'
else
  echo "windowed: xvfb-run is not installed (apt-get install xvfb) - skipped"
fi

# Peak memory of a pass through the first pack, answering every round.
if [ -f scripts/pack-pass.script ]; then
  /usr/bin/time -f "peak RSS of a headless pass through a pack: %M KiB" \
    "$game" --headless --script scripts/pack-pass.script --data-dir "$work/data2" "${offline[@]}" >/dev/null
fi
