#!/usr/bin/env bash
# Measures two builds of dualmind-stats side by side in one run, on loopback: votes per second
# with the CPU time and context switches each vote costs, the longest wait at 64, 256 and 1,000
# connections, and a well-behaved client's latency while 1,000 connections drip request heads a
# byte a second and 1,000 more sit idle (with the server's resident memory sampled throughout).
#
#   scripts/stats-compare.sh OTHER_BUILD_DIR [BUILD_DIR]     (BUILD_DIR default build/release)
#
# OTHER_BUILD_DIR is a build of another commit (for example main) made outside the repository.
# The servers are pinned to SERVER_CPUS (default 0,1), the load to LOAD_CPUS (default 2-9);
# DURATION seconds per run (default 10); COUNTS the connection counts (default "64 256 1000");
# REPEAT rounds of both builds, alternating (default 1); SLOW=0 leaves out the slow-client run.
# LOOPS=N has the load generator share its connections among N threads waiting on all their
# sockets at once, instead of a blocking thread per connection (at 1,000 connections the threads
# themselves, queued for the generator's cores, were most of the measured wait). MORE="DIR ..."
# adds further builds to the comparison, named by their folder. Every vote run checks stored
# against acknowledged; the servers' longest commit comes from their shutdown line.
set -euo pipefail

other="${1:?usage: scripts/stats-compare.sh OTHER_BUILD_DIR [BUILD_DIR]}"
build="${2:-build/release}"
SERVER_CPUS="${SERVER_CPUS:-0,1}"
LOAD_CPUS="${LOAD_CPUS:-2-9}"
DURATION="${DURATION:-10}"
work="${BENCH_DIR:-$build/stats-compare}"
load="$build/server/dualmind-stats-load"
rm -rf "$work"
mkdir -p "$work/catalogue"
ulimit -n "$(ulimit -Hn)"

# The load generator's rounds (R-0..R-999 in packs L-bench-0..L-bench-9) as a catalogue, for a
# build that counts only the catalogue's rounds.
python3 - "$work/catalogue" <<'PY'
import json, sys
folder = sys.argv[1]
files = []
for p in range(10):
    name = f"bench-{p}.json"
    rounds = [{"id": f"R-{p * 100 + r}"} for r in range(100)]
    json.dump({"id": f"L-bench-{p}", "rounds": rounds}, open(f"{folder}/{name}", "w"))
    files.append(name)
json.dump({"packs": files}, open(f"{folder}/catalogue.json", "w"))
PY

pid=""
port=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT

start() {
  local server="$1" name="$2"
  local extra=()
  if "$server" --help | grep -q -- --publish-token-file; then
    extra=(--catalogue "$work/catalogue" --max-votes-per-minute 0 --max-votes-per-round-per-hour 0
           --max-connections-per-address 5000)
  fi
  taskset -c "$SERVER_CPUS" "$server" --listen 127.0.0.1:0 --db "$work/$name.db" "${extra[@]}" \
    >"$work/$name.out" 2>"$work/$name.log" &
  pid=$!
  for _ in $(seq 200); do
    grep -q '^listening on ' "$work/$name.out" 2>/dev/null && break
    sleep 0.05
  done
  port="$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/$name.out")"
}
# SIGTERM, then SIGKILL if it has not stopped within 10 s (said so on the output).
stop() {
  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "  (no stop 10 s after SIGTERM; killed)"; kill -KILL "$pid"; fi
  wait "$pid" || true
  pid=""
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
switches() { cat /proc/"$pid"/task/*/status | awk '/ctxt_switches/ {s += $2} END {print s}'; }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }
loops=()
[ -n "${LOOPS:-}" ] && loops=(--loops "$LOOPS")
loadgen() { taskset -c "$LOAD_CPUS" "$load" --url "http://127.0.0.1:$port" "${loops[@]}" "$@"; }

echo "# servers on CPUs $SERVER_CPUS, load on CPUs $LOAD_CPUS; $(nproc) CPUs; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "${REPEAT:-1}"); do
for which in other this ${MORE:-}; do
  case "$which" in
    other) server="$other/server/dualmind-stats" ;;
    this) server="$build/server/dualmind-stats" ;;
    *) server="$which/server/dualmind-stats"; which="$(basename "$which")" ;;
  esac
  for connections in ${COUNTS:-64 256 1000}; do
    start "$server" "$which-$connections-$round"
    ticks0=$(cpu_ticks); ctx0=$(switches)
    result="$(loadgen --mode vote --connections "$connections" --duration "$DURATION" || true)"
    ticks1=$(cpu_ticks); ctx1=$(switches)
    stop
    ok=$(field ok "$result")
    stored="$(sqlite3 "$work/$which-$connections-$round.db" 'SELECT COALESCE(SUM(votes_total),0) FROM rounds')"
    cpu=$(awk -v t=$((ticks1 - ticks0)) -v n="$ok" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.1f", n ? t / hz * 1e6 / n : 0}')
    ctx=$(awk -v c=$((ctx1 - ctx0)) -v n="$ok" 'BEGIN {printf "%.2f", n ? c / n : 0}')
    commit="$(sed -n 's/.*(the longest took \([0-9.]*\) ms).*/\1/p' "$work/$which-$connections-$round.log")"
    echo "$which votes c=$connections: rate=$(field rate "$result") p99=$(field p99 "$result") max=$(field max "$result") max_at=$(field max_at "$result") longest_commit=${commit:--}ms cpu_per_vote=${cpu}us switches_per_vote=$ctx acknowledged=$ok stored=$stored lost=$((ok - stored)) unknown=$(field unknown "$result") refused=$(field refused "$result")"
  done
  # Slow clients: 1,000 dripping and 1,000 idle beside 8 well-behaved ones.
  [ "${SLOW:-1}" = 1 ] || continue
  start "$server" "$which-slow-$round"
  rss0=$(rss_kb)
  peak="$work/$which-peak"
  echo "$rss0" >"$peak"
  ( while kill -0 "$pid" 2>/dev/null; do r=$(rss_kb 2>/dev/null || echo 0); [ "${r:-0}" -gt "$(cat "$peak")" ] && echo "$r" >"$peak"; sleep 0.2; done ) &
  sampler=$!
  result="$(timeout $((DURATION + 60)) taskset -c "$LOAD_CPUS" "$load" --url "http://127.0.0.1:$port" "${loops[@]}" --mode vote \
    --connections 8 --duration "$DURATION" --drip 1000 --idle 1000 || true)"
  stop
  kill "$sampler" 2>/dev/null || true
  stored="$(sqlite3 "$work/$which-slow-$round.db" 'SELECT COALESCE(SUM(votes_total),0) FROM rounds')"
  echo "$which slow clients: ${result:-no answer} rss_start=${rss0}kB rss_peak=$(cat "$peak")kB stored=$stored"
done
done
