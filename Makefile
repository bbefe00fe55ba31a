# The two commands: `make play` builds and launches the game, `make test` builds and runs every test.
# CI's further jobs: `make asan` (the tests under the sanitizers), `make clang` (built by clang),
# `make fuzz` (every fuzz harness for FUZZ_SECONDS; 0 runs until stopped).
PRESET ?= default
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build deps configure bench fairness-report contact-sheet assets package clean asan clang fuzz web web-serve web-test windows windows-test windows-package
FUZZ_SECONDS ?= 20

play: build
	./$(BUILD_DIR)/quintaro

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

deps:
	@tools/ensure-deps.sh

configure: deps
	cmake --preset $(PRESET) >/dev/null

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench_*; do [ -x "$$b" ] && "$$b"; done

# The full fairness report: 10^8 shaped and bare spins per bet and dieharder -a on both streams, into
# $(FAIRNESS_DIR) (report.html, report.json, the charts and dieharder's output). CI runs a quick one.
FAIRNESS_DIR ?= $(BUILD_DIR)/fairness
FAIRNESS_THREADS ?= 4
fairness-report: build
	./$(BUILD_DIR)/quintaro fairness --spins 100000000 --threads $(FAIRNESS_THREADS) --dieharder all --out $(FAIRNESS_DIR)

# build/quintaro_<version>_<arch>.deb (cmake/Package.cmake).
package: build
	cmake --build $(BUILD_DIR) --target package

# The runtime resource tree (build/assets), and one PNG of every picture for review.
assets: configure
	cmake --build $(BUILD_DIR) --target quintaro_assets

contact-sheet: configure
	cmake --build $(BUILD_DIR) --target quintaro_contact_sheet

asan clang: deps
	cmake --preset $@ >/dev/null
	cmake --build build-$@ -j $(JOBS)
	ctest --test-dir build-$@ --output-on-failure -j $(JOBS)

fuzz: deps
	JOBS=$(JOBS) tools/fuzz.sh --seconds $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR)

# The web page: the libraries built once into ~/.cache/quintaro-deps (tools/web/build-deps.sh), then
# build-web/site/. `make web-serve` serves it on http://127.0.0.1:$(WEB_PORT)/, `make web-test` runs the
# browser tests on Debian's chromium.
WEB_DIR ?= build-web
WEB_PORT ?= 8080
export NODE_PATH ?= /usr/share/nodejs

web: deps
	@tools/ensure-deps.sh tools/web/debian-packages.txt
	@deps=$$(JOBS=$(JOBS) tools/web/build-deps.sh | tail -n 1) && \
	  cmake --preset web -DQUINTARO_WEB_DEPS="$$deps" >/dev/null && \
	  cmake --build $(WEB_DIR) -j $(JOBS)

web-serve: web
	python3 tools/web/serve.py --root $(WEB_DIR)/site --port $(WEB_PORT)

web-test: web build
	tools/web/run-tests.sh

# Windows, cross-built here with mingw-w64 and tested under wine (see docs/windows.md).
# The libraries are built once from Debian's sources into ~/.cache/quintaro-deps/win-<hash>; a build
# directory made against another library prefix is configured afresh.
WIN_BUILD_DIR ?= build-win
WINEPREFIX ?= $(CURDIR)/$(WIN_BUILD_DIR)/wine
export WINEPREFIX

windows: deps
	@tools/ensure-deps.sh tools/windows/debian-packages.txt
	@prefix=$$(JOBS=$(JOBS) tools/windows/build-deps.sh | tail -n1) && \
	{ [ "$$(cat $(WIN_BUILD_DIR)/.library-prefix 2>/dev/null)" = "$$prefix" ] || \
	  rm -f $(WIN_BUILD_DIR)/CMakeCache.txt; } && \
	cmake -S . -B $(WIN_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DQUINTARO_WIN_DEPS="$$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTARO_BUILD_BENCH=OFF \
	  $(WIN_CMAKE_ARGS) >/dev/null && \
	echo "$$prefix" > $(WIN_BUILD_DIR)/.library-prefix
	cmake --build $(WIN_BUILD_DIR) -j $(JOBS)

windows-test: windows
	tools/windows/run-tests.sh $(WIN_BUILD_DIR)

windows-package: windows
	tools/windows/package.sh $(WIN_BUILD_DIR)
