#!/usr/bin/env bash
# `make run-web`: the statistics service on a free loopback port, serving the page beside its API
# on one origin (--web); prints the address to open. Stops on Ctrl-C.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
stats="$1"
data="${XDG_DATA_HOME:-$HOME/.local/share}/dualmind"
mkdir -p "$data"

ready="$(mktemp)"
"$stats" --listen 127.0.0.1:0 --db "$data/stats.db" --web "$root/build/web" >"$ready" 2>>"$data/stats.log" &
stats_pid=$!
cleanup() {
  kill -TERM "$stats_pid" 2>/dev/null || true
  wait "$stats_pid" 2>/dev/null || true
  rm -f "$ready"
}
trap cleanup EXIT INT TERM
for _ in $(seq 1 100); do
  if grep -q "listening on" "$ready" 2>/dev/null; then break; fi
  sleep 0.05
done
address="$(sed -n 's/.*listening on \([^ ]*\).*/\1/p' "$ready" | head -n 1)"
if [ -z "$address" ]; then
  echo "The statistics service did not start; see $data/stats.log" >&2
  exit 1
fi
echo "Dualmind in the browser: open http://$address/ (the service's log: $data/stats.log; Ctrl-C stops it)"
echo "A phone on another machine cannot reach a loopback address: see docs/WEB.md to deploy."
wait "$stats_pid"
