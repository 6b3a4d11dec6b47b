#!/usr/bin/env bash
# Builds the fuzz targets (clang, the "fuzz" preset) and runs each for SECONDS seconds, starting
# from its committed seed corpus. New inputs found go into build/fuzz/corpus/<name>, never into the
# committed corpus. Exits non-zero when a target finds a crash, a leak or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-${SECONDS_PER_TARGET:-60}}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null
status=0
for bin in build/fuzz/tests/fuzz/fuzz_*; do
  name="$(basename "$bin")"; name="${name#fuzz_}"
  work="build/fuzz/corpus/$name"; mkdir -p "$work"
  echo "== $name: ${SECONDS_PER_TARGET}s"
  if ! "$bin" -max_total_time="$SECONDS_PER_TARGET" -print_final_stats=1 -max_len=65536 \
        -artifact_prefix="build/fuzz/$name-" "$work" "tests/fuzz/corpus/$name" 2>"build/fuzz/$name.log"; then
    echo "!! $name failed; see build/fuzz/$name.log"; tail -30 "build/fuzz/$name.log"; status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build/fuzz/$name.log" | sed 's/^/   /' || true
done
exit $status
