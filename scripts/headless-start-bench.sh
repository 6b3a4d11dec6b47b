#!/usr/bin/env bash
# The headless start, for one build or several side by side: in each run, `dualmind --version`
# (a bare process start: the loader, the statics, exit) and then every build in turn, so that
# the machine's load falls on all of them alike, started twice: on a new data folder (a first
# start: the save store is created) and on one kept from an earlier run (every later start).
# Each start runs the script "wait 0.68, screenshot, quit": the first frame in which the title
# is visible (navigation's 0.6 s interval and 72 ms of fade take no wall time headless, where
# game time moves only by frames) drawn and written as PNG.
#
# Figures, each the median of RUNS runs with the lowest and highest:
# - exec to the title visible: the game logs "Title visible ... clock S" once the frame is drawn,
#   before it is encoded; the script notes the wall clock just before exec;
# - exec to exit: the same start with the PNG written and everything closed.
# Usage: scripts/headless-start-bench.sh RUNS BUILD_DIR [BUILD_DIR...]
set -euo pipefail
runs="${1:?runs}"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

summary() {
  sort -n | awk '{a[NR]=$1} END {if (NR == 0) {print "-"; exit} printf "%.1f (%.1f..%.1f)", a[int((NR+1)/2)], a[1], a[NR]}'
}
now_us() { echo "${EPOCHREALTIME/./}"; }

printf 'wait 0.68\nscreenshot %s/title.png\nquit\n' "$work" >"$work/title.script"
start() { # BUILD DATA_DIR NAME: one start, its two figures appended to NAME.visible and NAME.exit
  local began ended clock
  began="$(now_us)"
  "$1/app/dualmind" --headless --script "$work/title.script" --data-dir "$2" \
    --service-url http://127.0.0.1:9 >/dev/null 2>&1
  ended="$(now_us)"
  # (A build from before the headless game logged it gives the exit figure only.)
  clock="$( (grep -o 'Title visible [0-9]* ms after start, clock [0-9.]*' "$2/dualmind.log" || true) | tail -1 | awk '{print $NF}')"
  touch "$work/$3.visible"
  [ -z "$clock" ] || awk -v c="$clock" -v b="$began" 'BEGIN {printf "%.2f\n", c * 1000 - b / 1000}' >>"$work/$3.visible"
  awk -v e="$ended" -v b="$began" 'BEGIN {printf "%.2f\n", (e - b) / 1000}' >>"$work/$3.exit"
}

i=0
for build in "$@"; do
  [ -x "$build/app/dualmind" ] || { echo "headless-start-bench: no game at $build/app/dualmind" >&2; exit 1; }
  i=$((i + 1))
  # The kept folder's first start is not counted.
  start "$build" "$work/kept$i" "warmup$i"
done
for run in $(seq 1 "$runs"); do
  began="$(now_us)"
  "${1}/app/dualmind" --version >/dev/null
  ended="$(now_us)"
  awk -v e="$ended" -v b="$began" 'BEGIN {printf "%.2f\n", (e - b) / 1000}' >>"$work/version"
  i=0
  for build in "$@"; do
    i=$((i + 1))
    rm -rf "$work/fresh$i"
    start "$build" "$work/fresh$i" "fresh$i"
    start "$build" "$work/kept$i" "kept$i"
  done
done

echo "dualmind --version, exec to exit (${1}): $(summary <"$work/version") ms"
i=0
for build in "$@"; do
  i=$((i + 1))
  echo "$build"
  echo "  first start (new data folder): exec to title visible $(summary <"$work/fresh$i.visible") ms, to exit $(summary <"$work/fresh$i.exit") ms"
  echo "  later start (kept folder):     exec to title visible $(summary <"$work/kept$i.visible") ms, to exit $(summary <"$work/kept$i.exit") ms"
done
