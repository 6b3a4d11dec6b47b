#!/usr/bin/env bash
# Benchmarks dualmind-stats on loopback: update_round throughput with group commit and with one
# transaction per vote (same build, same run), checking that the stored totals equal the
# acknowledged votes; then get_rounds latency with 100,000 rounds, idle and under a vote load.
#
#   scripts/stats-bench.sh [BUILD_DIR]      (default build/release; build it first)
#
# The server is pinned to SERVER_CPUS (default 0,1: two cores), the load generator to LOAD_CPUS
# (default 2-9). DURATION seconds per throughput run (default 10), CONNECTIONS clients (default 64).
# SECTIONS picks what runs (default "votes wrk rounds"); REPEAT runs the votes section that many
# times, group and single alternating, since on a shared machine one run can be unlucky.
# The databases live in BENCH_DIR (default BUILD_DIR/stats-bench), which must be on a real disk:
# every commit is synchronised, and on tmpfs that would cost nothing.
set -euo pipefail

build="${1:-build/release}"
server="$build/server/dualmind-stats"
load="$build/server/dualmind-stats-load"
SERVER_CPUS="${SERVER_CPUS:-0,1}"
LOAD_CPUS="${LOAD_CPUS:-2-9}"
DURATION="${DURATION:-10}"
CONNECTIONS="${CONNECTIONS:-64}"
ROUNDS="${ROUNDS:-1000}"
BIG_ROUNDS="${BIG_ROUNDS:-100000}"
work="${BENCH_DIR:-$build/stats-bench}"
SECTIONS="${SECTIONS:-votes wrk rounds}"
REPEAT="${REPEAT:-1}"
section() { [[ " $SECTIONS " == *" $1 "* ]]; }

for tool in "$server" "$load"; do
  [ -x "$tool" ] || { echo "error: $tool is missing; build with: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "error: sqlite3 is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

pid=""
port=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT

# start NAME COMMIT_MODE: starts a server on a fresh database and waits for its "listening on" line.
start() {
  local name="$1" mode="$2"
  taskset -c "$SERVER_CPUS" "$server" --listen 127.0.0.1:0 --db "$work/$name.db" --commit-mode "$mode" \
    >"$work/$name.out" 2>"$work/$name.log" &
  pid=$!
  for _ in $(seq 200); do
    grep -q '^listening on ' "$work/$name.out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/$name.log" >&2; exit 1; }
    sleep 0.05
  done
  port="$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/$name.out")"
  [ -n "$port" ] || { echo "error: the server did not start" >&2; exit 1; }
}

stop() {
  kill -TERM "$pid"
  wait "$pid" || true
  pid=""
}

loadgen() {
  taskset -c "$LOAD_CPUS" "$load" --url "http://127.0.0.1:$port" "$@"
}

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }

echo "# dualmind-stats benchmark: server on CPUs $SERVER_CPUS, load on CPUs $LOAD_CPUS, $(nproc) CPUs in all"
echo "# $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); database folder $work"
echo

if section votes; then
  echo "## update_round: $CONNECTIONS connections, $DURATION s, votes spread over $ROUNDS rounds"
  for run in $(seq "$REPEAT"); do
    for mode in group single; do
      start "votes-$mode" "$mode"
      result="$(loadgen --mode vote --connections "$CONNECTIONS" --duration "$DURATION" --rounds "$ROUNDS" || true)"
      stop
      stored="$(sqlite3 "$work/votes-$mode.db" 'SELECT COALESCE(SUM(votes_total),0) || " " || COALESCE(SUM(votes_a),0) FROM rounds')"
      acked="$(field ok "$result") $(field votes_a "$result")"
      lost=$(( $(field ok "$result") - ${stored%% *} ))
      echo "$mode: $result loadavg=$(cut -d" " -f1 /proc/loadavg)"
      echo "$mode: stored (votes, A) = ($stored), acknowledged = ($acked), lost = $lost; $(tail -n 1 "$work/votes-$mode.log" | sed 's/^dualmind-stats: //')"
      [ "$stored" = "$acked" ] || echo "$mode: MISMATCH between stored and acknowledged votes"
      rm -f "$work/votes-$mode.db"*
    done
  done
  echo
fi

if section wrk && command -v wrk >/dev/null; then
  echo "## cross-check with wrk (group commit): $CONNECTIONS connections, $DURATION s"
  start votes-wrk group
  taskset -c "$LOAD_CPUS" wrk -t4 -c"$CONNECTIONS" -d"${DURATION}s" -s "$(dirname "$0")/stats-wrk-vote.lua" \
    "http://127.0.0.1:$port" | grep -E 'Requests/sec|acknowledged|Latency'
  stop
  # wrk stops with requests in flight, so up to one per connection may be stored but not counted.
  echo "wrk: stored votes $(sqlite3 "$work/votes-wrk.db" 'SELECT SUM(votes_total) FROM rounds')"
  echo
fi

if section rounds; then
  echo "## get_rounds with $BIG_ROUNDS rounds"
  start rounds group
  seed="$(loadgen --mode seed --connections "$CONNECTIONS" --requests "$BIG_ROUNDS")"
  echo "filling: $seed"
  for readers in 1 2 8; do
    echo "idle, $readers reader(s): $(loadgen --mode rounds --connections "$readers" --duration "$DURATION")"
  done
  # Readers while votes stream in over every round: each answer is rebuilt with the latest votes.
  for readers in 1 4; do
    loadgen --mode vote --connections 32 --duration "$DURATION" --rounds "$BIG_ROUNDS" >"$work/background.txt" &
    background=$!
    echo "under votes, $readers reader(s): $(loadgen --mode rounds --connections "$readers" --duration "$DURATION")"
    wait "$background" || true
    echo "   (votes meanwhile: $(cat "$work/background.txt"))"
  done
  stop
fi
