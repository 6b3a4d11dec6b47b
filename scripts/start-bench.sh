#!/usr/bin/env bash
# Start and memory of a real window (under Xvfb), for one build or several side by side: each run
# times `dualmind --version` (a bare process start: the loader, the statics, exit) and then starts
# the game in a window, every build in turn within the run, so that the machine's load falls on
# all of them alike.
#
# From a window the figures are:
# - exec to the first frame presented, and exec to the first frame in which the title is visible
#   (the game logs "Title visible ... clock S" at the first frame drawn with the title's alpha at
#   0.05 or more; the script notes the wall clock just before it starts the game, so the figure
#   includes the loader). The title fades in 0.6 s after start by design (navigation's interval,
#   then a 0.5 s sine fade that reaches 0.05 after 72 ms), which the second figure includes;
# - the start steps the game logs (statics to video, renderer, session, first frame);
# - peak RSS (VmHWM) two seconds after the title became visible, and what is resident then:
#   anonymous memory (the game's own heap, stacks and buffers, the driver's buffers among them)
#   and the pages of the graphics driver's libraries.
# Every figure is printed as the median of RUNS runs with the lowest and highest.
# Usage: scripts/start-bench.sh RUNS BUILD_DIR [BUILD_DIR...]
set -euo pipefail
runs="${1:?runs}"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if ! command -v Xvfb >/dev/null; then
  echo "start-bench: Xvfb is not installed (apt-get install xvfb)" >&2
  exit 1
fi

# Numbers one a line, divided by DIVISOR (1 unless given): "median (min..max)".
summary() {
  sort -n | awk -v d="${1:-1}" '{a[NR]=$1/d} END {if (NR == 0) {print "-"; exit} printf "%.1f (%.1f..%.1f)", a[int((NR+1)/2)], a[1], a[NR]}'
}
now_us() { echo "${EPOCHREALTIME/./}"; }

# One X server for the whole run; a free display number is found by trying.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.02; done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      display=":$n"
      break
    fi
  fi
done
[ -n "$display" ] || { echo "start-bench: no X display could be started" >&2; exit 1; }
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

i=0
for build in "$@"; do
  [ -x "$build/app/dualmind" ] || { echo "start-bench: no game at $build/app/dualmind" >&2; exit 1; }
  i=$((i + 1))
  # A first start fills the data folder and the driver's shader cache; it is not counted.
  DISPLAY="$display" timeout 20 "$build/app/dualmind" --data-dir "$work/data$i" \
    --service-url http://127.0.0.1:9 >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 500); do grep -q "Title visible" "$work/data$i/dualmind.log" 2>/dev/null && break; sleep 0.01; done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done

for run in $(seq 1 "$runs"); do
  i=0
  for build in "$@"; do
    i=$((i + 1))
    game="$build/app/dualmind"
    data="$work/data$i"
    start=$(now_us)
    "$game" --version >/dev/null
    echo $(( $(now_us) - start )) >>"$work/version$i"

    rm -f "$data/dualmind.log"
    start="$EPOCHREALTIME"
    DISPLAY="$display" "$game" --data-dir "$data" --service-url http://127.0.0.1:9 >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 1000); do grep -q "Title visible" "$data/dualmind.log" 2>/dev/null && break; sleep 0.005; done
    sleep 2
    hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
    anon=$(awk '/^Anonymous:/ {print $2}' "/proc/$pid/smaps_rollup")
    driver=$(awk '/^[0-9a-f]+-[0-9a-f]+ / {lib = ($6 ~ /(libLLVM|libgallium|swrast|_dri|libGLX|libEGL|libGL|libgbm|libglapi|libvulkan|mesa)/)} /^Rss:/ && lib {s += $2} END {print s+0}' "/proc/$pid/smaps")
    kill -TERM "$pid"
    wait "$pid" || true
    line=$(grep "Title visible" "$data/dualmind.log" | head -n 1)
    if [ -z "$line" ]; then
      echo "start-bench: run $run of $build logged no visible title" >&2
      continue
    fi
    # "Title visible N ms after start, clock S; start steps (ms): main 0.1, ..., first frame F, title visible T"
    echo "$line" | awk -v start="$start" -v hwm="$hwm" -v anon="$anon" -v driver="$driver" '{
      clock = $0; sub(/.*clock /, "", clock); sub(/;.*/, "", clock)
      steps = $0; sub(/.*start steps \(ms\): /, "", steps)
      n = split(steps, parts, ", ")
      for (k = 1; k <= n; k++) { v = parts[k]; sub(/.* /, "", v); name = parts[k]; sub(/ [^ ]*$/, "", name); s[name] = v }
      exec_to_title = (clock - start) * 1000
      exec_to_first = exec_to_title - (s["title visible"] - s["first frame"])
      printf "%.1f %.1f %.1f %.1f %.1f %.1f %d %d %d\n", exec_to_first, exec_to_title, s["video"], s["renderer"],
        s["session"], s["first frame"], hwm, anon, driver }' >>"$work/window$i"
  done
done

i=0
for build in "$@"; do
  i=$((i + 1))
  echo "== $build ($(wc -l <"$work/window$i") window runs)"
  echo "dualmind --version, exec to exit (ms): $(summary 1000 <"$work/version$i")"
  col() { awk -v c="$1" '{print $c}' "$work/window$i" | summary "${2:-1}"; }
  printf '%s\n' "window: exec to the first frame presented (ms): $(col 1)" \
    "window: exec to the first frame with the title visible, alpha >= 0.05 (ms): $(col 2)" \
    "window: statics to SDL video ready (ms): $(col 3)" \
    "window: statics to the renderer made (ms): $(col 4)" \
    "window: statics to the session built (ms): $(col 5)" \
    "window: statics to the first frame presented (ms): $(col 6)" \
    "window: peak RSS, VmHWM (MiB): $(col 7 1024)" \
    "window: anonymous memory resident (MiB): $(col 8 1024)" \
    "window: driver libraries resident (MiB): $(col 9 1024)"
done
