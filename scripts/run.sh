#!/usr/bin/env bash
# Starts the game from a build folder. Without a display it says so and runs headless instead.
set -euo pipefail
build="$1"; shift || true
game="$build/app/dualmind"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available (DISPLAY and WAYLAND_DISPLAY are unset); running headless." >&2
  exec "$game" --headless "$@"
fi
exec "$game" "$@"
