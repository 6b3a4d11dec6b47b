#!/usr/bin/env bash
# Start-up figures of the game: process start to the first rendered frame, headless and in a
# window (under Xvfb when it is installed), and the peak memory of a headless pass through a pack.
# Every figure is the median of RUNS runs; the machine's other load shows in the spread, so the
# lowest and highest runs are printed too.
# Usage: scripts/game-bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build/release}"
runs="${2:-20}"
game="$build/app/dualmind"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
offline=(--service-url http://127.0.0.1:9)

if [ ! -x "$game" ]; then
  echo "game-bench: no game at $game (build the release preset first)" >&2
  exit 1
fi

# Reads numbers, one a line, divided by DIVISOR (1 unless given); prints "median (min..max)".
summary() {
  sort -n | awk -v d="${1:-1}" '{a[NR]=$1/d} END {printf "%.1f (%.1f..%.1f)", a[int((NR+1)/2)], a[1], a[NR]}'
}
# Microseconds of wall time, without starting a process (bash 5).
now_us() { echo "${EPOCHREALTIME/./}"; }

# The fixed cost of any run: the dynamic loader (over a hundred shared libraries), the statics,
# and the teardown at exit, with nothing of the game built.
loader=$(for _ in $(seq 1 "$runs"); do
  start=$(now_us)
  "$game" --version >/dev/null
  echo $(( $(now_us) - start ))
done | summary 1000)
echo "exec to exit of --version, median of runs: ${loader%% *} ms ${loader#* }"

# Headless: the whole process, from exec to the PNG of its first frame written and the quit hooks
# run, so the figure is an upper bound of start to first frame (writing the PNG alone takes about
# 30 ms of it).
printf 'screenshot %s/first.png\nquit\n' "$work" >"$work/first.script"
"$game" --headless --script "$work/first.script" --data-dir "$work/data" "${offline[@]}" >/dev/null 2>&1
for _ in $(seq 1 "$runs"); do
  start=$(now_us)
  "$game" --headless --script "$work/first.script" --data-dir "$work/data" "${offline[@]}" >/dev/null 2>&1
  echo $(( $(now_us) - start ))
done | summary 1000 | awk '{printf "headless exec to first frame written and exit, median of runs: %s ms %s\n", $1, $2}'

# Windowed: the game logs when its first frame is presented, counted from its statics (after the
# loader); add the --version figure above for exec to first frame.
if command -v xvfb-run >/dev/null; then
  for _ in $(seq 1 "$runs"); do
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
  done | summary | awk -v loader="${loader%% *}" '{
    printf "windowed (Xvfb) statics to first frame presented, median of runs: %s ms %s\n", $1, $2
    printf "windowed (Xvfb) exec to first frame presented, the two medians added: %.1f ms\n", $1 + loader }'
else
  echo "windowed: xvfb-run is not installed (apt-get install xvfb) - skipped"
fi

# Memory of a real window (Xvfb): the title shown for two seconds, then the process read from
# /proc before it is stopped. VmHWM is the peak of the whole process; of what is resident at that
# moment, the anonymous memory (heap, stacks, the game's own buffers and textures) is set apart
# from the pages of the graphics driver's libraries (Mesa, LLVM) and of all other mapped files.
if command -v xvfb-run >/dev/null; then
  for _ in $(seq 1 "$runs"); do
    rm -f "$work/data/dualmind.log"
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      "$0" --data-dir "$1" --service-url http://127.0.0.1:9 >/dev/null 2>&1 &
      pid=$!
      for _ in $(seq 1 400); do
        grep -q "First frame drawn" "$1/dualmind.log" 2>/dev/null && break
        sleep 0.01
      done
      sleep 2
      hwm=$(awk "/^VmHWM/ {print \$2}" /proc/$pid/status)
      anon=$(awk "/^Anonymous:/ {print \$2}" /proc/$pid/smaps_rollup)
      driver=$(awk "/^[0-9a-f]+-[0-9a-f]+ / {lib = (\$6 ~ /(libLLVM|libgallium|swrast|_dri|libGLX|libEGL|libGL|libgbm|libglapi|libvulkan|mesa)/)} /^Rss:/ && lib {s += \$2} END {print s+0}" /proc/$pid/smaps)
      files=$(awk "/^[0-9a-f]+-[0-9a-f]+ / {f = (\$6 ~ /^\//)} /^Rss:/ && f {s += \$2} END {print s+0}" /proc/$pid/smaps)
      echo "$hwm $anon $driver $files"
      kill -TERM $pid; wait $pid' "$game" "$work/data" || true
  done >"$work/window-memory"
  for column in 1 2 3 4; do
    label=$(echo "peak RSS (VmHWM)|anonymous (the game's own)|driver libraries resident|all mapped files resident" | cut -d"|" -f"$column")
    awk -v c="$column" '{print $c}' "$work/window-memory" | summary 1024 |
      awk -v l="$label" '{printf "windowed (Xvfb) memory, %s, median of runs: %s MiB %s\n", l, $1, $2}'
  done
fi

# Peak memory of a pass through the first pack, answering every round and collecting the reward,
# on a fresh data folder each time.
for i in $(seq 1 "$runs"); do
  if ! /usr/bin/time -o "$work/time" -f "%M" "$game" --headless --script "$here/pack-pass.script" \
    --data-dir "$work/pass$i" "${offline[@]}" >/dev/null 2>"$work/pass.err"; then
    echo "game-bench: the pack pass failed:" >&2
    grep '^dualmind:' "$work/pass.err" >&2 || true
    exit 1
  fi
  tail -n 1 "$work/time"
done | summary 1024 | awk '{printf "peak RSS of a headless pass through a pack, median of runs: %s MiB %s\n", $1, $2}'
