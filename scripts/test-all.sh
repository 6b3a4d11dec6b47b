#!/usr/bin/env bash
# The steps of `make test` after the format check: the sanitizer build, its suite, the page's build
# and its browser test, and the fuzz smoke run. The sanitizer build has the processors to itself;
# the page's build (at a lower priority) and the fuzz targets' build (at the lowest) then run
# beside the suite, in the moments its tests leave a processor idle while they wait on sockets and
# child processes, and the browser test starts once the test page is built, at the suite's own
# priority (a lower one would leave it waiting for a processor), with the players' page linked
# beside it at the lower one. None of
# these is bound by the clock, so sharing the processors costs them time, not coverage. (Building
# the page beside the sanitizer build instead was slower on two processors: the two builds and
# Chromium, all bound by the processors, only took turns.) The fuzz smoke run is bound by the
# clock (so many seconds a target), so it runs last and alone, with every processor. The output of
# the steps beside the suite is kept in build/logs/ and shown once they end. Exits non-zero when
# any step fails, after every started step has ended.
#
#   JOBS=2 FUZZ_SMOKE_SECONDS=20 scripts/test-all.sh
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
FUZZ_SMOKE_SECONDS="${FUZZ_SMOKE_SECONDS:-20}"
logs=build/logs
mkdir -p "$logs"
failed=()

# Shows the log of the fuzz targets' build: whole when it failed, its end otherwise.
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

rm -f "$logs/web.log" "$logs/web-page.log" "$logs/fuzzers-build.log"
cmake --preset asan-ubsan >/dev/null || exit 1
cmake --build --preset asan-ubsan -j "$JOBS" || exit 1

# The test page's build, then its browser test against the sanitizer build's service, with the
# players' page linked beside the test (its optimiser takes what the browser leaves idle).
(cmake --preset web >/dev/null && nice -n 10 cmake --build --preset web -j "$JOBS" --target dualmind-test && {
  nice -n 10 cmake --build --preset web -j "$JOBS" >"$logs/web-page.log" 2>&1 &
  page=$!
  browser=0
  /usr/bin/python3 tests/web/browser_test.py --site build/web-test --stats build/asan-ubsan/server/dualmind-stats \
    --screenshot build/web-test/revealed-round.png || browser=$?
  built=0
  wait "$page" || built=$?
  echo "---- the players' page (build/logs/web-page.log)"
  cat "$logs/web-page.log"
  [ "$browser" -eq 0 ] && [ "$built" -eq 0 ]
}) >"$logs/web.log" 2>&1 &
web=$!
nice -n 19 cmake --build --preset asan-ubsan --target fuzzers -j "$JOBS" >"$logs/fuzzers-build.log" 2>&1 &
fuzzers_build=$!
ctest --preset asan-ubsan -j "$JOBS" || failed+=("the sanitizer suite")

web_status=0
wait "$web" || web_status=$?
echo "---- the page's build and browser test (build/logs/web.log)"
cat "$logs/web.log"
[ "$web_status" -eq 0 ] || failed+=("the page's build and browser test")
fuzzers_status=0
wait "$fuzzers_build" || fuzzers_status=$?
show "the fuzz targets' build" "$fuzzers_status" "$logs/fuzzers-build.log"

if [ ${#failed[@]} -eq 0 ]; then
  JOBS="$JOBS" FUZZ_PRESET=asan-ubsan bash scripts/fuzz.sh "$FUZZ_SMOKE_SECONDS" || failed+=("the fuzz smoke run")
fi

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
