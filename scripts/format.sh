#!/usr/bin/env bash
# Formats every C++ source with the repository's .clang-format, or, with --check, changes nothing
# and names each file that is not formatted (exit 1 when there is any). The layering fixture is
# left alone: its line numbers are part of what its test expects.
#
#   scripts/format.sh            format the tree (make format)
#   scripts/format.sh --check    check it (make format-check, part of make test)
set -euo pipefail
cd "$(dirname "$0")/.."

sources() {
  find . \( -path ./build -o -path ./.git -o -name node_modules -o -path ./tests/layering/crossings \) -prune \
    -o -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | LC_ALL=C sort
}

if ! command -v clang-format >/dev/null 2>&1; then
  echo "error: clang-format is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

if [ "${1:-}" != "--check" ]; then
  sources | xargs -r -n 40 -P "${JOBS:-2}" clang-format -i
  exit 0
fi

if report="$(sources | xargs -r -n 40 -P "${JOBS:-2}" clang-format --dry-run --Werror 2>&1 >/dev/null)"; then
  echo "every source is formatted"
  exit 0
fi
unformatted="$(echo "$report" | grep -oE '^[^:]+:[0-9]+:[0-9]+: error' | cut -d: -f1 | LC_ALL=C sort -u || true)"
if [ -z "$unformatted" ]; then
  echo "$report" >&2
  echo "error: clang-format failed" >&2
  exit 1
fi
echo "$unformatted" | sed 's/^/not formatted: /'
echo "$(echo "$unformatted" | wc -l) file(s) differ from .clang-format; 'make format' formats them" >&2
exit 1
