#!/usr/bin/env bash
# Measures dualmind-stats beyond one machine's embedded database, all in one run on loopback:
#
#   1. votes per second with nothing lost, for one instance on SQLite, one instance on PostgreSQL,
#      and three instances on PostgreSQL behind nginx (server/deploy/nginx.conf as it ships);
#   2. get_rounds with 100,000 rounds: latency for 1 and 8 readers as identity, as gzip (the game's
#      request) and revalidated with If-None-Match (304), and the bytes each answer takes on the wire;
#   3. how long a vote acknowledged by one of the three instances takes to show in the other two's
#      get_rounds, while the vote load of 1. runs through nginx.
#
#   scripts/stats-scale-bench.sh [BUILD_DIR]      (default build/release; build it first)
#
# A throw-away PostgreSQL cluster is made with initdb in BENCH_DIR and removed at the end; it
# listens only on a Unix socket in that folder, and keeps fsync on (the folder must be on a real
# disk, as the SQLite database is, with every commit synchronised). Under root the cluster and
# nginx run as the user nobody. Cores (taskset): instances on INSTANCE_CPUS (default "0,1 2,3 4,5",
# the first for the single-instance runs), PostgreSQL on DB_CPUS (6,7), nginx on PROXY_CPUS (8,9),
# the load generator on LOAD_CPUS (10-14), its clients shared by LOOPS event-loop threads (5). DURATION seconds per run (default 10), COUNTS the
# numbers of clients of the vote runs (default "256 1024"; each client has one request in flight
# and an address of its own, so that nginx's balancing by client address spreads them), REPEAT runs of the three vote set-ups, alternating (default 1), FOLLOW
# votes in the delay measurement (default 300). Every vote run compares the stored totals with
# the acknowledged votes. SECTIONS picks what runs (default "votes rounds follow"); NGINX_CONF
# runs another nginx configuration in place of the sample (same @...@ fields); SETUPS picks the
# vote set-ups (default "a b c": one instance on SQLite, on PostgreSQL, three behind nginx). PG_SETTINGS adds
# server settings ("-c name=value ..."). PROFILE=1 prints, for the middle of every vote run, the
# CPU of each part, PostgreSQL's commits and WAL flushes per second and its backends' wait events
# (scripts/stats-scale-profile.py).
set -euo pipefail

build="${1:-build/release}"
server="$build/server/dualmind-stats"
load="$build/server/dualmind-stats-load"
here="$(cd "$(dirname "$0")" && pwd)"
read -r -a INSTANCE_CPUS <<<"${INSTANCE_CPUS:-0,1 2,3 4,5}"
DB_CPUS="${DB_CPUS:-6,7}"
PROXY_CPUS="${PROXY_CPUS:-8,9}"
LOAD_CPUS="${LOAD_CPUS:-10-14}"
DURATION="${DURATION:-10}"
read -r -a COUNTS <<<"${COUNTS:-256 1024}"
REPEAT="${REPEAT:-1}"
LOOPS="${LOOPS:-5}"
FOLLOW="${FOLLOW:-30}"
BIG_ROUNDS=100000
SECTIONS="${SECTIONS:-votes rounds follow}"
section() { [[ " $SECTIONS " == *" $1 "* ]]; }
SETUPS="${SETUPS:-a b c}"
setup() { [[ " $SETUPS " == *" $1 "* ]]; }
work="$(realpath -m "${BENCH_DIR:-$build/stats-scale-bench}")"

for tool in "$server" "$load"; do
  [ -x "$tool" ] || { echo "error: $tool is missing; build with: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
done
pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -x "$pgbin/initdb" ] || { echo "error: PostgreSQL's server is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
nginx="$(command -v nginx || echo /usr/sbin/nginx)"
[ -x "$nginx" ] || { echo "error: nginx is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
for tool in sqlite3 psql python3; do
  command -v "$tool" >/dev/null || { echo "error: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/catalogue"
ulimit -n "$(ulimit -Hn)"

# PostgreSQL refuses to run as root, and nginx is kept to what an unprivileged user may do.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
own() { [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$@"; }

# The catalogue: 1,000 packs of 100 rounds (L-bench-P, R-N: what the load generator votes on and
# seeds), and the one round the delay measurement votes on.
python3 - "$work/catalogue" <<'PY'
import json, sys
folder = sys.argv[1]
files = []
for p in range(1000):
    name = f"bench-{p}.json"
    rounds = [{"id": f"R-{p * 100 + r}"} for r in range(100)]
    json.dump({"id": f"L-bench-{p}", "rounds": rounds}, open(f"{folder}/{name}", "w"))
    files.append(name)
json.dump({"id": "L-follow-0", "rounds": [{"id": "R-0"}]}, open(f"{folder}/follow.json", "w"))
files.append("follow.json")
json.dump({"packs": files}, open(f"{folder}/catalogue.json", "w"))
PY

pids=()
nginx_pid=""
pg="$work/pg"
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  [ -z "$nginx_pid" ] || kill -QUIT "$nginx_pid" 2>/dev/null || true
  [ ! -d "$pg/data" ] || "${as_user[@]}" "$pgbin/pg_ctl" -D "$pg/data" -m fast -w stop >/dev/null 2>&1 || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# The cluster: a socket in its folder, no TCP, fsync on.
mkdir -p "$pg"
own "$pg"
"${as_user[@]}" "$pgbin/initdb" -D "$pg/data" -U dualmind -A trust -E UTF8 --locale=C >"$work/initdb.log" 2>&1
taskset -c "$DB_CPUS" "${as_user[@]}" "$pgbin/pg_ctl" -D "$pg/data" -l "$pg/server.log" -w -t 60 \
  -o "-c listen_addresses= -k $pg -c max_connections=50 ${PROFILE:+-c track_wal_io_timing=on} ${PG_SETTINGS:-}" start >/dev/null
socket="$(sed 's|/|%2F|g' <<<"$pg")"
uri() { echo "postgresql://dualmind@/$1?host=$socket"; }
sql() { psql -X -q -tA -h "$pg" -U dualmind -d "$1" -c "$2"; }

# start NAME CPUS DB: one instance, limits off for the generator (all of its clients are one
# machine), nginx trusted for X-Forwarded-For. Sets $port and appends the pid to pids.
port=""
start() {
  local name="$1" cpus="$2" db="$3"
  taskset -c "$cpus" "$server" --listen 127.0.0.1:0 --db "$db" --catalogue "$work/catalogue" \
    --max-votes-per-minute 0 --max-votes-per-round-per-hour 0 --max-connections-per-address 5000 \
    --trusted-proxy 127.0.0.1 >"$work/$name.out" 2>"$work/$name.log" &
  pids+=($!)
  local pid=$!
  for _ in $(seq 600); do
    grep -q '^listening on ' "$work/$name.out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/$name.log" >&2; exit 1; }
    sleep 0.05
  done
  port="$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/$name.out")"
  [ -n "$port" ] || { echo "error: $name did not start" >&2; cat "$work/$name.log" >&2; exit 1; }
}
# SIGTERM to every instance (queued votes are committed first) and wait for them.
stop_all() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}

# nginx from the sample configuration, in front of the given ports; sets $proxy_port.
proxy_port=""
start_nginx() {
  local prefix="$work/nginx" servers=""
  rm -rf "$prefix"
  mkdir -p "$prefix"
  for p in "$@"; do servers+="server 127.0.0.1:$p; "; done
  proxy_port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  sed -e "s|@PREFIX@|$prefix|g" -e "s|@LISTEN@|127.0.0.1:$proxy_port|g" -e "s|@UPSTREAMS@|$servers|g" \
    "${NGINX_CONF:-$here/../server/deploy/nginx.conf}" >"$prefix/nginx.conf"
  own "$prefix"
  taskset -c "$PROXY_CPUS" "${as_user[@]}" "$nginx" -p "$prefix" -c "$prefix/nginx.conf" -e "$prefix/error.log" \
    -g 'daemon off;' 2>"$prefix/stderr.log" &
  nginx_pid=$!
  for _ in $(seq 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$proxy_port") 2>/dev/null && return 0
    kill -0 "$nginx_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "error: nginx did not start" >&2
  cat "$prefix/stderr.log" "$prefix/error.log" >&2
  exit 1
}
stop_nginx() {
  kill -QUIT "$nginx_pid" 2>/dev/null || true
  wait "$nginx_pid" 2>/dev/null || true
  nginx_pid=""
}

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }
loadgen() { taskset -c "$LOAD_CPUS" "$load" "$@"; }
# votes PORT CLIENTS [NGINX_PID]: one vote run; with PROFILE set, the profile of its middle goes to
# the terminal first (stderr, so that the result stays the function's output).
votes() {
  loadgen --url "http://127.0.0.1:$1" --mode vote --connections "$2" --sources "$2" --loops "$LOOPS" \
    --duration "$DURATION" --rounds 1000 >"$work/votes.txt" || true &
  local generator=$!
  if [ -n "${PROFILE:-}" ]; then
    local instances
    instances="$(tr ' ' ',' <<<"${pids[*]}")"
    python3 "$here/stats-scale-profile.py" --pg "$pg" --delay 2 --seconds "$((DURATION - 4))" \
      "instances=$instances" "postgresql=$(head -n 1 "$pg/data/postmaster.pid")" \
      ${3:+"nginx=$3"} "load=$generator" >&2 || true
  fi
  wait "$generator" || true
  cat "$work/votes.txt"
}

# report LABEL RESULT STORED_TOTAL STORED_A
declare -A rates
report() {
  local label="$1" result="$2" stored="$3" storedA="$4"
  local ok votesA
  ok="$(field ok "$result")"; votesA="$(field votes_a "$result")"
  rates[$label]+="$(field rate "$result" | tr -d /s) "
  echo "$label: rate=$(field rate "$result") p50=$(field p50 "$result") p99=$(field p99 "$result") max=$(field max "$result") max_at=$(field max_at "$result")" \
    "acknowledged=$ok stored=$stored lost=$((ok - stored)) lost_a=$((votesA - storedA))" \
    "unacknowledged_stored=$((stored - ok)) refused=$(field refused "$result") unknown=$(field unknown "$result")"
}

echo "# dualmind-stats scale benchmark: instances on CPUs ${INSTANCE_CPUS[*]}, PostgreSQL on $DB_CPUS, nginx on $PROXY_CPUS, load on $LOAD_CPUS"
echo "# $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); $("$pgbin/postgres" --version); $("$nginx" -v 2>&1)"
echo "# load average at start $(cut -d' ' -f1-3 /proc/loadavg); $DURATION s per run"
echo
if section votes; then
echo "## votes per second (update_round, votes spread over 1,000 rounds)"
for run in $(seq "$REPEAT"); do
for clients in "${COUNTS[@]}"; do
  name="$run-$clients"
  # (a) one instance on SQLite, two cores.
  if setup a; then
  start "sqlite-$name" "${INSTANCE_CPUS[0]}" "$work/sqlite-$name.db"
  result="$(votes "$port" "$clients")"
  stop_all
  stored="$(sqlite3 "$work/sqlite-$name.db" 'SELECT COALESCE(SUM(votes_total),0) || " " || COALESCE(SUM(votes_a),0) FROM rounds')"
  report "one instance, SQLite, $clients clients" "$result" ${stored}
  echo "   $(tail -n 1 "$work/sqlite-$name.log")"
  fi

  # (b) one instance on PostgreSQL.
  if setup b; then
  sql postgres "CREATE DATABASE single$run$clients"
  start "pg-$name" "${INSTANCE_CPUS[0]}" "$(uri "single$run$clients")"
  result="$(votes "$port" "$clients")"
  stop_all
  stored="$(sql "single$run$clients" 'SELECT COALESCE(SUM(votes_total),0) || chr(32) || COALESCE(SUM(votes_a),0) FROM dualmind_counts')"
  report "one instance, PostgreSQL, $clients clients" "$result" ${stored}
  echo "   $(tail -n 1 "$work/pg-$name.log")"
  fi

  # (c) three instances on PostgreSQL behind nginx.
  if setup c; then
  sql postgres "CREATE DATABASE three$run$clients"
  ports=()
  for i in 0 1 2; do
    start "three-$name-$i" "${INSTANCE_CPUS[$i]}" "$(uri "three$run$clients")"
    ports+=("$port")
  done
  start_nginx "${ports[@]}"
  result="$(votes "$proxy_port" "$clients" "$nginx_pid")"
  stop_nginx
  stop_all
  stored="$(sql "three$run$clients" 'SELECT COALESCE(SUM(votes_total),0) || chr(32) || COALESCE(SUM(votes_a),0) FROM dualmind_counts')"
  report "three instances, PostgreSQL, nginx, $clients clients" "$result" ${stored}
  for i in 0 1 2; do
    echo "   instance $i: $(tail -n 1 "$work/three-$name-$i.log")"
  done
  fi
done
done
echo
for clients in "${COUNTS[@]}"; do
  for label in "one instance, SQLite" "one instance, PostgreSQL" "three instances, PostgreSQL, nginx"; do
    echo "$label, $clients clients: ${rates[$label, $clients clients]:-}"
  done
done
best() { tr ' ' '\n' <<<"$1" | sort -n | tail -n 1; }
a_best=0; c_best=0
for clients in "${COUNTS[@]}"; do
  a="$(best "${rates[one instance, SQLite, $clients clients]:-0}")"; c="$(best "${rates[three instances, PostgreSQL, nginx, $clients clients]:-0}")"
  [ "${a%.*}" -gt "${a_best%.*}" ] && a_best="$a"
  [ "${c%.*}" -gt "${c_best%.*}" ] && c_best="$c"
done
echo "best of three behind nginx / best of one on SQLite: $(awk -v a="$a_best" -v c="$c_best" 'BEGIN {printf "%.2f", a ? c / a : 0}')x (goal >= 2.5x)"
echo
fi

if section rounds; then
echo "## get_rounds with $BIG_ROUNDS rounds (one instance on SQLite, two cores)"
start rounds "${INSTANCE_CPUS[0]}" "$work/rounds.db"
echo "filling: $(loadgen --url "http://127.0.0.1:$port" --mode seed --connections 64 --requests "$BIG_ROUNDS")"
for readers in 1 8; do
  for kind in identity gzip revalidated; do
    flags=()
    [ "$kind" = identity ] || flags+=(--gzip)
    [ "$kind" != revalidated ] || flags+=(--revalidate)
    result="$(loadgen --url "http://127.0.0.1:$port" --mode rounds --connections "$readers" --duration "$DURATION" "${flags[@]}" || true)"
    ok="$(field ok "$result")"
    echo "$readers reader(s), $kind: p50=$(field p50 "$result") p99=$(field p99 "$result") max=$(field max "$result")" \
      "answers/s=$(field rate "$result") bytes_on_wire_per_answer=$(( $(field wire_bytes "$result") / (ok > 0 ? ok : 1) ))" \
      "not_modified=$(field not_modified "$result") refused=$(field refused "$result")"
  done
done
stop_all
echo
fi

if section follow; then
echo "## a vote acknowledged by instance 1, seen in the get_rounds of instances 2 and 3 (one vote at a time for $FOLLOW s, under the vote load through nginx)"
sql postgres "CREATE DATABASE follow"
ports=()
for i in 0 1 2; do
  start "follow-$i" "${INSTANCE_CPUS[$i]}" "$(uri follow)"
  ports+=("$port")
done
start_nginx "${ports[@]}"
loadgen --url "http://127.0.0.1:$proxy_port" --mode vote --connections "${COUNTS[0]}" --sources "${COUNTS[0]}" \
  --duration $((FOLLOW + 2)) --rounds 1000 >"$work/follow-load.txt" || true &
background=$!
result="$(loadgen --url "http://127.0.0.1:${ports[0]}" --watch "http://127.0.0.1:${ports[1]},http://127.0.0.1:${ports[2]}" \
  --mode follow --pack L-follow --duration "$FOLLOW" || true)"
background_running=no
kill -0 "$background" 2>/dev/null && background_running=yes
wait "$background" || true
echo "delay: $result (vote load still running at the end: $background_running)"
echo "   (votes meanwhile: $(cat "$work/follow-load.txt"))"
stop_nginx
stop_all
fi
