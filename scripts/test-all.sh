#!/usr/bin/env bash
# The steps of `make test` after the format check: the sanitizer build, its suite, the page's build
# and its browser test, and the fuzz smoke run. Two pairs of steps overlap, since neither step of a
# pair keeps every processor busy on its own:
#   - the page is built while the suite runs, at a lower priority, in the moments the suite's tests
#     spend waiting on sockets and child processes;
#   - the browser test, which mostly waits for the page's clock, runs beside the fuzz smoke run.
# The overlapped step's output is kept in build/logs/ and shown once it ends. Exits non-zero when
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

# The page's build beside the suite.
(cmake --preset web >/dev/null && nice -n 10 cmake --build --preset web -j "$JOBS") >"$logs/web-build.log" 2>&1 &
web=$!
ctest --preset asan-ubsan -j "$JOBS" || failed+=("the sanitizer suite")
finish "the page's build" "$web" "$logs/web-build.log"

if [ ${#failed[@]} -eq 0 ]; then
  # The browser test beside the fuzz smoke run (both use the sanitizer build: the service and the
  # fuzz targets).
  /usr/bin/python3 tests/web/browser_test.py --site build/web-test --stats build/asan-ubsan/server/dualmind-stats \
    --screenshot build/web-test/revealed-round.png >"$logs/browser-test.log" 2>&1 &
  browser=$!
  JOBS="$JOBS" FUZZ_PRESET=asan-ubsan bash scripts/fuzz.sh "$FUZZ_SMOKE_SECONDS" || failed+=("the fuzz smoke run")
  finish "the browser test" "$browser" "$logs/browser-test.log"
fi

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
