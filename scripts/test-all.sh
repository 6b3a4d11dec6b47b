#!/usr/bin/env bash
# The steps of `make test` after the format check: the sanitizer build, its suite, the page's build
# and its browser test, and the fuzz smoke run. Every step but the fuzz smoke run is bound by the
# processors, or mostly waits, so they are arranged to keep every processor busy:
#   - the page's build runs beside the sanitizer build, at the same priority (a lower one left it
#     to finish after the suite, and its browser test then ran alone);
#   - the browser test starts as soon as the page and the statistics service are built, beside
#     the rest of the sanitizer build and the suite: it mostly waits on the page;
#   - the fuzz targets are built beside the suite at the lowest priority, in the moments its tests
#     wait on sockets and child processes.
# None of these is bound by the clock, so sharing the processors costs them time, not coverage. The
# fuzz smoke run is bound by the clock (so many seconds a target), so it runs last and alone, with
# every processor. The output of the steps beside the suite is kept in build/logs/ and shown once
# they end. Exits non-zero when any step fails, after every started step has ended.
#
#   JOBS=2 FUZZ_SMOKE_SECONDS=20 scripts/test-all.sh
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
FUZZ_SMOKE_SECONDS="${FUZZ_SMOKE_SECONDS:-20}"
logs=build/logs
mkdir -p "$logs"
failed=()

# Shows the log of a step that ran beside the suite: whole when it failed, its end otherwise.
show() {
  local name="$1" status="$2" log="$3"
  echo "---- $name (build/logs/$(basename "$log"))"
  if [ "$status" -ne 0 ]; then
    cat "$log"
    failed+=("$name")
  else
    tail -n 12 "$log"
  fi
}

rm -f "$logs/web-build.log" "$logs/web.log" "$logs/fuzzers-build.log"
cmake --preset asan-ubsan >/dev/null || exit 1
(cmake --preset web >/dev/null && cmake --build --preset web -j "$JOBS") >"$logs/web-build.log" 2>&1 &
web_build=$!
# The service first, which the browser test needs; then the rest beside the browser test.
if ! cmake --build --preset asan-ubsan -j "$JOBS" --target dualmind-stats; then
  wait "$web_build"
  exit 1
fi
cmake --build --preset asan-ubsan -j "$JOBS" &
build=$!

# The browser test drives the test page against the sanitizer build's service.
web_status=0
wait "$web_build" || web_status=$?
if [ "$web_status" -eq 0 ]; then
  /usr/bin/python3 tests/web/browser_test.py --site build/web-test --stats build/asan-ubsan/server/dualmind-stats \
    --screenshot build/web-test/revealed-round.png >"$logs/web.log" 2>&1 &
  browser=$!
fi

build_status=0
wait "$build" || build_status=$?
if [ "$build_status" -eq 0 ]; then
  nice -n 19 cmake --build --preset asan-ubsan --target fuzzers -j "$JOBS" >"$logs/fuzzers-build.log" 2>&1 &
  fuzzers_build=$!
  ctest --preset asan-ubsan -j "$JOBS" || failed+=("the sanitizer suite")
else
  failed+=("the sanitizer build")
fi

browser_status=0
[ "$web_status" -eq 0 ] && { wait "$browser" || browser_status=$?; }
show "the page's build" "$web_status" "$logs/web-build.log"
[ "$web_status" -eq 0 ] && show "the page's browser test" "$browser_status" "$logs/web.log"
if [ "$build_status" -eq 0 ]; then
  fuzzers_status=0
  wait "$fuzzers_build" || fuzzers_status=$?
  show "the fuzz targets' build" "$fuzzers_status" "$logs/fuzzers-build.log"
fi

if [ ${#failed[@]} -eq 0 ]; then
  JOBS="$JOBS" FUZZ_PRESET=asan-ubsan bash scripts/fuzz.sh "$FUZZ_SMOKE_SECONDS" || failed+=("the fuzz smoke run")
fi

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
