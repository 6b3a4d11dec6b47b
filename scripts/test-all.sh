#!/usr/bin/env bash
# The steps of `make test` after the format check: the sanitizer build, its suite, the page's build
# and its browser test, and the fuzz smoke run. The page's build and then its browser test run
# beside the suite, at a lower priority, in the moments the suite's tests leave a processor idle
# while they wait on sockets and child processes: neither the suite nor the browser test is bound
# by the clock, so sharing the processors costs them time, not coverage. The fuzz smoke run is
# bound by the clock (so many seconds a target), so it runs alone, with every processor. The
# output of the steps beside the suite is kept in build/logs/ and shown once they end. Exits
# non-zero when any step fails, after every started step has ended.
#
#   JOBS=2 FUZZ_SMOKE_SECONDS=20 scripts/test-all.sh
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
FUZZ_SMOKE_SECONDS="${FUZZ_SMOKE_SECONDS:-20}"
logs=build/logs
mkdir -p "$logs"
failed=()

# Shows a background step's log and notes its failure.
finish() {
  local name="$1" pid="$2" log="$3"
  local status=0
  wait "$pid" || status=$?
  echo "---- $name (build/logs/$(basename "$log"))"
  cat "$log"
  if [ "$status" -ne 0 ]; then
    failed+=("$name")
  fi
}

cmake --preset asan-ubsan >/dev/null || exit 1
cmake --build --preset asan-ubsan -j "$JOBS" || exit 1

# The page's build and its browser test (against the sanitizer build's service) beside the suite.
(cmake --preset web >/dev/null && nice -n 10 cmake --build --preset web -j "$JOBS" &&
  nice -n 10 /usr/bin/python3 tests/web/browser_test.py --site build/web-test \
    --stats build/asan-ubsan/server/dualmind-stats --screenshot build/web-test/revealed-round.png) \
  >"$logs/web.log" 2>&1 &
web=$!
ctest --preset asan-ubsan -j "$JOBS" || failed+=("the sanitizer suite")
finish "the page's build and browser test" "$web" "$logs/web.log"

if [ ${#failed[@]} -eq 0 ]; then
  JOBS="$JOBS" FUZZ_PRESET=asan-ubsan bash scripts/fuzz.sh "$FUZZ_SMOKE_SECONDS" || failed+=("the fuzz smoke run")
fi

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
