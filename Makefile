# Dualmind: `make run` sets up and plays, `make test` sets up and runs every test.
PRESET ?= release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_DIR = build/$(PRESET)
ARGS ?=

.PHONY: all deps configure build test test-release test-asan test-fuzz test-web web run run-web bench fuzz format format-check clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# The sources must be formatted; then every test runs under AddressSanitizer and
# UndefinedBehaviorSanitizer, the page is built and driven in Chromium, and every fuzz target gets
# a short smoke run: test-asan, test-web and test-fuzz in one, with the page's build, its browser
# test and the fuzz targets' build beside the suite (scripts/test-all.sh).
# (`make test-release` runs the suite on the optimised build too.)
test: deps
	@$(MAKE) --no-print-directory format-check
	@JOBS=$(JOBS) FUZZ_SMOKE_SECONDS=$(FUZZ_SMOKE_SECONDS) bash scripts/test-all.sh

test-release:
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@ctest --preset release -j $(JOBS)

test-asan:
	@cmake --preset asan-ubsan >/dev/null
	@cmake --build --preset asan-ubsan -j $(JOBS)
	@ctest --preset asan-ubsan -j $(JOBS)

# The fuzz smoke run: every fuzz target for FUZZ_SMOKE_SECONDS seconds, several at a time. The
# targets come from the asan-ubsan build, which instruments everything for them, so the smoke run
# compiles nothing the tests have compiled already (only the targets' own sources, which that
# preset's default build leaves out); `make fuzz` uses the optimised fuzz preset.
FUZZ_SMOKE_SECONDS ?= 20
test-fuzz:
	@JOBS=$(JOBS) FUZZ_PRESET=asan-ubsan bash scripts/fuzz.sh $(FUZZ_SMOKE_SECONDS)

# The page (WebAssembly) in build/web/, and the test page with the automation hook in build/web-test/.
web: deps
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

# The page in a real headless Chromium as a phone, against the statistics service of the
# sanitizer build.
test-web: web
	@cmake --preset asan-ubsan >/dev/null
	@cmake --build --preset asan-ubsan -j $(JOBS) --target dualmind-stats
	@/usr/bin/python3 tests/web/browser_test.py --site build/web-test --stats build/asan-ubsan/server/dualmind-stats \
		--screenshot build/web-test/revealed-round.png

# Builds the page and the service, serves both on one free loopback port and prints the address.
run-web: web
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target dualmind-stats
	@bash scripts/run-web.sh build/release/server/dualmind-stats

run: build
	@bash scripts/run.sh $(BUILD_DIR) $(ARGS)

bench: PRESET = release
bench: build
	@$(BUILD_DIR)/tests/dualmind-bench

# Runs every fuzz target for SECONDS seconds each (default 60).
fuzz: deps
	@bash scripts/fuzz.sh $(or $(SECONDS),60)

# clang-format with the repository's .clang-format over every C++ source; format-check only names
# the files that differ.
format:
	@JOBS=$(JOBS) bash scripts/format.sh

format-check:
	@JOBS=$(JOBS) bash scripts/format.sh --check

clean:
	@rm -rf build
