#!/usr/bin/env bash
# `make run-web`: the statistics service on a free loopback port and the page beside it on one
# origin; prints the address to open. Stops both on Ctrl-C.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
site="$root/build/web"
stats="$1"
data="${XDG_DATA_HOME:-$HOME/.local/share}/dualmind"
mkdir -p "$data"

ready="$(mktemp)"
"$stats" --listen 127.0.0.1:0 --db "$data/stats.db" >"$ready" 2>>"$data/stats.log" &
stats_pid=$!
site_pid=""
cleanup() {
  [ -n "$site_pid" ] && kill -TERM "$site_pid" 2>/dev/null || true
  kill -TERM "$stats_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f "$ready"
}
trap cleanup EXIT INT TERM
for _ in $(seq 1 100); do
  if grep -q "listening on" "$ready" 2>/dev/null; then break; fi
  sleep 0.05
done
port="$(sed -n 's/.*listening on [^ ]*:\([0-9]*\).*/\1/p' "$ready" | head -n 1)"
if [ -z "$port" ]; then
  echo "The statistics service did not start; see $data/stats.log" >&2
  exit 1
fi
echo "Statistics service on http://127.0.0.1:$port (database $data/stats.db)"
/usr/bin/python3 "$root/scripts/web_site.py" "$site" "$port" &
site_pid=$!
wait "$site_pid"
