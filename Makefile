# Thin wrapper over the CMake presets. `make play` and `make test` are the
# two commands the README leads with; both install what they need first.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20
PLAY_ARGS ?=

.PHONY: deps play build build-game test test-fast soak bench fuzz content-check clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Only the program: the tests and benchmarks are not needed to play. A mission
# that ends in failure is the game's outcome, not a build error, so the game's
# own exit status (see `sortie --help`) is reported and make still succeeds.
build-game: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target sortie

play: build-game
	@./build/release/apps/sortie/sortie play $(PLAY_ARGS); code=$$?; \
	case $$code in 0) ;; 1) echo "the mission was not completed (exit status 1)";; \
	  *) echo "sortie play: exit status $$code"; exit $$code;; esac

# The window tests need a display; without one (CI, a terminal) the tests
# run on a virtual one (Xvfb, installed by deps).
ON_A_DISPLAY = if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(1); else xvfb-run -a -s "-screen 0 1280x720x24" $(1); fi

# The whole suite runs under the address and undefined-behaviour sanitizers,
# then the fuzzers run for a bounded time (FUZZ_SECONDS each).
test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	$(call ON_A_DISPLAY,ctest --preset asan -j $(JOBS))
	$(MAKE) fuzz

# The automatic player through every level with 20 seeds each (make test
# plays one seed per level); the table and build/soak.json give the figures.
SOAK_SEEDS ?= 20
soak: build-game
	./build/release/apps/sortie/sortie playtest --seeds $(SOAK_SEEDS) --jobs $(JOBS) --json build/soak.json

# Same tests without sanitizers, for quick local runs.
test-fast: build
	$(call ON_A_DISPLAY,ctest --preset release -j $(JOBS))

# Each fuzzer runs the game's own reader: the content loader (a scratch
# content folder beside the game's templates and assets, seeded with every
# content file and the kept regression inputs, with a dictionary of the
# content format's names), the controls file reader, the replay reader and
# the analytics log reader. FUZZ_WORKERS > 1
# runs that many processes per fuzzer. A long run:
#   make fuzz FUZZ_SECONDS=1200 FUZZ_WORKERS=2
FUZZ_WORKERS ?= 1
FUZZ_FLAGS = -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
	$(if $(filter-out 1,$(FUZZ_WORKERS)),-fork=$(FUZZ_WORKERS) -ignore_crashes=0)
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_content_loader fuzz_controls fuzz_replay fuzz_analytics_log
	mkdir -p build/fuzz/corpus/content build/fuzz/corpus/controls build/fuzz/corpus/replay build/fuzz/corpus/analytics
	@set -e; run() { name=$$1; shift; log=build/fuzz/$$name.log; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS) s (log: $$log)"; \
	  if ./build/fuzz/tests/fuzz/$$name $(FUZZ_FLAGS) "$$@" > $$log 2>&1; then \
	    echo "$$name: $$(grep -oE 'Done [0-9]+ runs|stat::number_of_executed_units: *[0-9]+' $$log | tail -1), \
	$$(grep -oE 'cov: [0-9]+ ft: [0-9]+' $$log | tail -1), no crash, no leak, no hang"; \
	  else tail -60 $$log; echo "$$name: FAILED"; exit 1; fi; }; \
	run fuzz_content_loader -dict=tests/fuzz/content.dict build/fuzz/corpus/content \
	    content tests/fuzz/corpus tests/fuzz/regressions; \
	run fuzz_controls build/fuzz/corpus/controls tests/fuzz/controls; \
	run fuzz_replay build/fuzz/corpus/replay tests/fuzz/replays; \
	run fuzz_analytics_log build/fuzz/corpus/analytics tests/ads/data

bench: build
	cmake --build --preset release --target benchmarks -j $(JOBS)
	for b in build/release/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

content-check: build
	./build/release/apps/sortie/sortie content check

clean:
	rm -rf build
