# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc)
RUN_DIR ?= build/run
FUZZ_SECONDS ?= 600

.PHONY: run test asan bench fuzz build clean

build:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# Build the release program, run it in a scratch folder on the bundled
# examples, bed stresses (tidal.in) and waves with current (tidal_waves.in),
# and draw each run's page (tidal.svg, tidal_waves.svg).
run: build
	@rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	@cp examples/tidal.in examples/tidal_waves.in $(RUN_DIR)/
	@cd $(RUN_DIR) && ../release/src/lumora/lumora tidal.in
	@cd $(RUN_DIR) && ../release/src/plot/lumora-plot tidal
	@cd $(RUN_DIR) && ../release/src/lumora/lumora tidal_waves.in
	@cd $(RUN_DIR) && ../release/src/plot/lumora-plot tidal_waves
	@# The bundled flume example, when present, is fitted and its page drawn (flume.fit.svg).
	@if [ -f examples/flume/fit.toml ]; then \
	  cp -r examples/flume $(RUN_DIR)/ && \
	  cd $(RUN_DIR)/flume && ../../release/src/fit/lumora-fit fit.toml --quiet; fi
	@echo "Wrote, in $(RUN_DIR):" && cd $(RUN_DIR) && ls -1 tidal.* tidal_waves.*

# Build and pass every test.
test: build
	ctest --preset release -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Micro-benchmarks, then whole runs timed against copying their own output.
bench: build
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do echo "== $$b"; $$b; done
	python3 bench/longrun/longrun.py build/release/src/lumora/lumora

# Every libFuzzer target for FUZZ_SECONDS each (CI runs them for a minute).
fuzz:
	JOBS=$(JOBS) bash fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf build
