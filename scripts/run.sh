#!/usr/bin/env bash
# Starts the game from a build folder, with the local statistics service when it is built.
# Without a display it says so and runs the headless demo instead: a scripted pass through a
# pack whose frames are written as PNGs to build/demo/ (or $DUALMIND_DEMO_DIR), leaving the
# player's data folder alone.
set -euo pipefail
build="$(cd "$1" && pwd)"; shift || true
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$build/app/dualmind"
stats="$build/server/dualmind-stats"
data="${XDG_DATA_HOME:-$HOME/.local/share}/dualmind"
demo_only=""
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # The demo is a show, not a game: nothing of it (votes, logs, saves) goes into the player's
  # data folder.
  demo_only=1
  data="$(mktemp -d)"
fi
mkdir -p "$data"

service_args=()
stats_pid=""
cleanup() {
  if [ -n "$stats_pid" ]; then
    kill -TERM "$stats_pid" 2>/dev/null || true
    wait "$stats_pid" 2>/dev/null || true
  fi
  if [ -n "$demo_only" ]; then rm -rf "$data"; fi
}
trap cleanup EXIT INT TERM

if [ -x "$stats" ]; then
  # Port 0: the service picks a free port and says which on its first line.
  ready="$(mktemp)"
  "$stats" --listen 127.0.0.1:0 --db "$data/stats.db" >"$ready" 2>>"$data/stats.log" &
  stats_pid=$!
  for _ in $(seq 1 100); do
    if grep -q "listening on" "$ready" 2>/dev/null; then break; fi
    sleep 0.05
  done
  address="$(sed -n 's/.*listening on \([^ ]*\).*/\1/p' "$ready" | head -n 1)"
  rm -f "$ready"
  if [ -n "$address" ]; then
    [ -n "$demo_only" ] || echo "Statistics service on http://$address (database $data/stats.db, log $data/stats.log)"
    service_args=(--service-url "http://$address")
  else
    echo "The statistics service did not start; see $data/stats.log. Playing with saved counts." >&2
    cleanup; stats_pid=""
  fi
fi

if [ -n "$demo_only" ]; then
  echo "No display is available (DISPLAY and WAYLAND_DISPLAY are unset); running the headless demo." >&2
  demo="${DUALMIND_DEMO_DIR:-$root/build/demo}"
  rm -rf "$demo"; mkdir -p "$demo"
  demo_data="$(mktemp -d)"
  (cd "$demo" && "$game" --headless --script "$root/scripts/demo.script" --data-dir "$demo_data" \
      --seed 7 "${service_args[@]}" "$@" >/dev/null 2>"$demo/demo.log")
  rm -rf "$demo_data"
  echo "Demo frames written to $demo:"
  ls "$demo"
  exit 0
fi
"$game" "${service_args[@]}" "$@"
