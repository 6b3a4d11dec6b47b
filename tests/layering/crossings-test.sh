#!/usr/bin/env bash
# The layering check on a fixture tree with every kind of crossing (and lines that are none): it
# must fail and name exactly the expected lines.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(bash "$here/../../scripts/check-layering.sh" "$here/crossings")"
status=$?
if [ "$status" -ne 1 ]; then
  echo "the check exited with $status on the crossings, not 1"
  exit 1
fi
diff -u "$here/expected-crossings.txt" <(echo "$out")
