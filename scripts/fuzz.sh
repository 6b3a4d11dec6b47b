#!/usr/bin/env bash
# Builds the fuzz targets (clang, the optimised "fuzz" preset, or the preset FUZZ_PRESET names: make
# test's smoke run takes them from its "asan-ubsan" build) and runs each for SECONDS seconds, or until it
# has run RUNS inputs when RUNS is given, starting from its committed seed corpus. Targets run in
# parallel, FUZZ_JOBS at a time (default: the processors, at most 6); FUZZ_TARGETS picks some by
# name ("rich_text stats_forms"). New inputs found go into build/fuzz/corpus/<name>, never into
# the committed corpus. Exits non-zero when a target finds a crash, a leak, a timeout, an
# out-of-memory or a sanitizer report; its log and the input that did it are in build/fuzz/.
#
#   scripts/fuzz.sh 10              every target for 10 s (the smoke run of make test)
#   scripts/fuzz.sh 600 1000000     every target until a million inputs or ten minutes
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-${SECONDS_PER_TARGET:-60}}"
RUNS="${2:-}"
cpus="$(nproc 2>/dev/null || echo 2)"
FUZZ_JOBS="${FUZZ_JOBS:-$((cpus < 6 ? cpus : 6))}"

FUZZ_PRESET="${FUZZ_PRESET:-fuzz}"
cmake --preset "$FUZZ_PRESET" >/dev/null
cmake --build --preset "$FUZZ_PRESET" --target fuzzers -j "${JOBS:-$cpus}" >/dev/null
bins="build/$FUZZ_PRESET/tests/fuzz"
mkdir -p build/fuzz

targets=()
for bin in "$bins"/fuzz_*; do
  name="$(basename "$bin")"; name="${name#fuzz_}"
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  targets+=("$name")
done

run_one() {
  local name="$1" work="build/fuzz/corpus/$1" log="build/fuzz/$1.log"
  mkdir -p "$work"
  local limits=(-max_total_time="$SECONDS_PER_TARGET")
  [ -n "$RUNS" ] && limits+=(-runs="$RUNS")
  # -timeout: one input taking more than 10 s is a hang; -rss_limit_mb: 2 GB is an exhaustion.
  if "$bins/fuzz_$name" "${limits[@]}" -print_final_stats=1 -max_len=65536 \
      -timeout=10 -rss_limit_mb=2048 -artifact_prefix="build/fuzz/$name-" \
      "$work" "tests/fuzz/corpus/$name" >"$log" 2>&1; then
    echo 0 >"build/fuzz/$name.status"
  else
    echo 1 >"build/fuzz/$name.status"
  fi
}

start=$(date +%s)
running=0
for name in "${targets[@]}"; do
  rm -f "build/fuzz/$name.status"
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$FUZZ_JOBS" ]; then wait -n || true; running=$((running - 1)); fi
done
wait || true

status=0
printf '%-16s %14s %10s %8s  %s\n' target executions exec/s rss_mb result
for name in "${targets[@]}"; do
  log="build/fuzz/$name.log"
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  speed="$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  rss="$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  if [ "$(cat "build/fuzz/$name.status" 2>/dev/null || echo 1)" = 0 ]; then
    printf '%-16s %14s %10s %8s  %s\n' "$name" "$runs" "$speed" "$rss" ok
  else
    printf '%-16s %14s %10s %8s  %s\n' "$name" "$runs" "$speed" "$rss" "FAILED, see $log"
    grep -E "ERROR|SUMMARY|Test unit written" "$log" | head -5 | sed 's/^/    /'
    status=1
  fi
done
echo "fuzzing took $(($(date +%s) - start)) s"
exit $status
