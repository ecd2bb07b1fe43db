# Thin wrapper over the CMake presets. `make play` and `make test` are the
# two commands the README leads with; both install what they need first.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20
PLAY_ARGS ?= --campaign "Mission 1" --level 1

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
# then the content loader fuzzer runs for a bounded time.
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

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_content_loader
	mkdir -p build/fuzz/corpus
	cp content/scenes/*.json tests/fuzz/corpus/*.json build/fuzz/corpus/
	@echo "fuzzing the content loader for $(FUZZ_SECONDS) s (log: build/fuzz/fuzz.log)"
	@if ./build/fuzz/tests/fuzz/fuzz_content_loader -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 \
	     build/fuzz/corpus > build/fuzz/fuzz.log 2>&1; then \
	  echo "content loader fuzzing: $$(grep -o 'Done [0-9]* runs' build/fuzz/fuzz.log | tail -1), no crash, no leak"; \
	else tail -60 build/fuzz/fuzz.log; echo "content loader fuzzing: FAILED"; exit 1; fi

bench: build
	cmake --build --preset release --target benchmarks -j $(JOBS)
	for b in build/release/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

content-check: build
	./build/release/apps/sortie/sortie content check

clean:
	rm -rf build
