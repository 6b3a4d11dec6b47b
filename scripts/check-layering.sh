#!/usr/bin/env bash
# Checks that the sources below a folder (the repository by default) keep their layers:
#   game/   includes no SDL, curl or SQLite header, neither directly nor through an engine header
#           that does, and nothing from app/; and starts no thread of its own (no <thread>,
#           <future> or <pthread.h>: work off the main thread is a job of engine/core/Jobs.h);
#   engine/ includes nothing from game/ or app/.
# Prints one line per crossing ("file:line: what it includes: why") and exits 1 when there is any.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

directive='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
platform='(SDL[^>"]*|curl/[^>"]*|sqlite3[^>"]*)[>"]'

# The C++ sources below a folder, in a stable order.
sources() {
  [ -d "$1" ] || return 0
  find "$1" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inl' \) | LC_ALL=C sort
}

# Prints "file:line: <included>: why" for each line of the files named on standard input that
# includes something matching the pattern (the part after the opening < or ").
crossings() {
  local pattern="$1" why="$2"
  xargs -r grep -nHE "$directive$pattern" | while IFS=: read -r file line text; do
    local included="${text#*include}"
    echo "$file:$line: ${included//[[:space:]]/}: $why"
  done || true
}

found="$(
  sources game | crossings "$platform" "game/ never includes SDL, curl or SQLite"
  sources game | crossings 'app/' "game/ never includes app/"
  # Engine headers that bring a platform library with them may not be used from game/ either.
  platform_headers="$(sources engine | grep -E '\.(h|hpp|inl)$' | xargs -r grep -lE "$directive$platform" || true)"
  if [ -n "$platform_headers" ]; then
    pattern="($(echo "$platform_headers" | sed 's/[.[\*^$()+?{|]/\\&/g' | paste -sd '|'))[>\"]"
    sources game | crossings "$pattern" "game/ never includes SDL, curl or SQLite, not even through an engine header"
  fi
  sources game | crossings '(thread|future|pthread\.h)>' "game/ starts no thread of its own"
  sources engine | crossings '(game|app)/' "engine/ never includes game/ or app/"
)"

if [ -n "$found" ]; then
  echo "$found"
  exit 1
fi
