# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc)
RUN_DIR ?= build/run
FUZZ_SECONDS ?= 600
PREFIX ?= /usr/local
# Debian's interpreter, which sees Debian's pandas and matplotlib.
PYTHON ?= /usr/bin/python3

.PHONY: run test asan bench fuzz build install uninstall package docs clean

# The Debian packages of the groups named (setup/packages), installed when
# missing and run as root; see setup/deps.sh.
DEPS = bash setup/deps.sh

build:
	@$(DEPS) build
	cmake --preset release -DLUMORA_PYTHON=$(PYTHON) >/dev/null
	cmake --build --preset release -j $(JOBS)

# Build the release program, run it in a scratch folder on the bundled
# examples and draw each run's page (NAME.svg): bed stresses over three tides
# (tidal.in), waves with a tidal current (tidal_waves.in), a deposit that
# consolidates for twelve days (consolidation.in with consolidation.cst), and
# a flume experiment with measured concentrations (flume/flume.in).
LUMORA = $(CURDIR)/build/release/src/lumora/lumora
LUMORA_PLOT = $(CURDIR)/build/release/src/plot/lumora-plot
run: build
	@rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	@cp examples/tidal.in examples/tidal_waves.in examples/consolidation.in \
	  examples/consolidation.cst examples/flume/flume.in $(RUN_DIR)/
	@cd $(RUN_DIR) && for name in tidal tidal_waves flume; do \
	  $(LUMORA) $$name.in && $(LUMORA_PLOT) $$name || exit 1; done
	@cd $(RUN_DIR) && $(LUMORA) consolidation.in consolidation consolidation.cst && \
	  $(LUMORA_PLOT) consolidation
	@# The bundled flume example, when it has a study file (fit.toml), is fitted and its page drawn.
	@if [ -f examples/flume/fit.toml ]; then \
	  cp examples/flume/fit.toml $(RUN_DIR)/ && \
	  cd $(RUN_DIR) && $(CURDIR)/build/release/src/fit/lumora-fit fit.toml --quiet; fi
	@# Its posterior (posterior.toml): the dream chains, their estimates and page.
	@if [ -f examples/flume/posterior.toml ]; then \
	  cp examples/flume/posterior.toml $(RUN_DIR)/ && \
	  cd $(RUN_DIR) && $(CURDIR)/build/release/src/fit/lumora-fit posterior.toml --quiet; fi
	@echo "Wrote, in $(RUN_DIR):" && cd $(RUN_DIR) && ls -1 *.svg *.dat *.da1 *.da2 *.tab *.txt
	@echo "The programs: build/release/src/lumora/lumora, build/release/src/plot/lumora-plot," \
	  "build/release/src/fit/lumora-fit"

# Build and pass every test. The cluster tests (tests/cluster) are skipped
# without the cluster group, or when not run as root.
test:
	@$(DEPS) build test --optional cluster
	@$(MAKE) --no-print-directory build
	ctest --preset release -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@$(DEPS) build test --optional cluster
	cmake --preset asan -DLUMORA_PYTHON=$(PYTHON) >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Micro-benchmarks, then whole runs timed against copying their own output.
bench: build
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do echo "== $$b"; $$b; done
	$(PYTHON) bench/longrun/longrun.py build/release/src/lumora/lumora
	@echo "== lumora-fit's peak memory against its runs" && \
	  $(PYTHON) bench/fit_memory.py build/release/src/fit/lumora-fit --threads $(JOBS)
	@if [ -d build/release/python/lumora ]; then echo "== Python package"; \
	  PYTHONPATH=build/release/python $(PYTHON) bench/python/lumora_bench.py; fi

# Every libFuzzer target for FUZZ_SECONDS each (CI runs them for a minute).
fuzz:
	@$(DEPS) build fuzz
	JOBS=$(JOBS) bash fuzz/run.sh $(FUZZ_SECONDS)

# The programs, their manual pages and bash completion under PREFIX (bin/,
# share/man/, share/bash-completion/completions/). The build keeps a record of
# what went where (build/release/installs/), which uninstall takes back: every
# file installed, and the folders the install made once they are empty.
install: build
	cmake --install build/release --prefix $(abspath $(PREFIX))

uninstall:
	cmake -DRECORDS=$(CURDIR)/build/release/installs -DPREFIX=$(abspath $(PREFIX)) \
	  -P cmake/uninstall.cmake

# The Debian package of the install, under /usr: build/release/lumora_VERSION_amd64.deb.
package: build
	cmake --build --preset release --target package

# The documentation site in build/docs (open build/docs/index.html): docs/pages
# and the pages made from the programs and the project's files, built by
# mkdocs --strict, which fails on a broken link or a missing page.
docs: build
	@$(DEPS) test
	$(PYTHON) docs/build_site.py build/release build/docs
	@echo "The site: build/docs/index.html"

clean:
	rm -rf build
