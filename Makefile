# The two commands: `make play` builds the game and launches it, `make test` builds and runs every test.
# CI's further jobs: `make asan` (the tests built by clang under the sanitizers, warnings as errors),
# `make fuzz` (every fuzz harness for FUZZ_SECONDS; 0 runs until stopped), and `make reproducible`
# (the ZIP and the web bundle built in two fresh clones, compared byte for byte).
PRESET ?= default
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEV_DEPS = tools/debian-packages.txt tools/debian-packages-dev.txt

.PHONY: play test build deps dev-deps configure bench fairness-report contact-sheet assets package clean asan \
	clang fuzz web web-serve web-test windows windows-test windows-package reproducible
FUZZ_SECONDS ?= 20

# The game and its resource tree only: a build directory that `make play` configures first leaves
# the tests and benchmarks out until `make test` asks for them.
play: deps
	@[ -f $(BUILD_DIR)/CMakeCache.txt ] || \
	  cmake --preset $(PRESET) -DQUINTARO_BUILD_TESTS=OFF -DQUINTARO_BUILD_BENCH=OFF >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quintaro quintaro_assets
	./$(BUILD_DIR)/quintaro

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# What building and playing need; dev-deps adds the tests' and checks' packages.
deps:
	@tools/ensure-deps.sh tools/debian-packages.txt

dev-deps:
	@tools/ensure-deps.sh $(DEV_DEPS)

# Everything, the tests and benchmarks included (unless the preset leaves them out).
configure: dev-deps
	cmake --preset $(PRESET) -UQUINTARO_BUILD_TESTS -UQUINTARO_BUILD_BENCH >/dev/null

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

# One clang build with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, serves
# both: `make clang` is `make asan`.
asan clang: dev-deps
	cmake --preset asan >/dev/null
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

fuzz: dev-deps
	JOBS=$(JOBS) tools/fuzz.sh --seconds $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR)

# The third-party libraries of the web page and of Windows are built once from Debian's source
# packages (pinned in tools/deps/pins.txt) into ~/.cache/quintaro-deps/<port>-<hash>
# (tools/deps/build.sh, which shows its progress); a build directory made against another library
# prefix is configured afresh.
define configure_port # <build dir> <preset> <prefix variable> <prefix> <extra cmake args>
{ [ "$$(cat $(1)/.library-prefix 2>/dev/null)" = "$(4)" ] || rm -f $(1)/CMakeCache.txt; } && \
cmake --preset $(2) -B $(1) -D$(3)="$(4)" $(5) >/dev/null && echo "$(4)" >$(1)/.library-prefix
endef

# The web page: build-web/site/. `make web-serve` serves it on http://127.0.0.1:$(WEB_PORT)/,
# `make web-test` runs the browser tests on Debian's chromium.
WEB_DIR ?= build-web
WEB_PORT ?= 8080
export NODE_PATH ?= /usr/share/nodejs

web: deps
	@tools/ensure-deps.sh tools/web/debian-packages.txt
	@prefix=$$(JOBS=$(JOBS) tools/deps/build.sh web) && \
	  $(call configure_port,$(WEB_DIR),web,QUINTARO_WEB_DEPS,$$prefix,$(WEB_CMAKE_ARGS))
	cmake --build $(WEB_DIR) -j $(JOBS)

web-serve: web
	python3 tools/web/serve.py --root $(WEB_DIR)/site --port $(WEB_PORT)

web-test: web build
	tools/web/run-tests.sh

# Windows, cross-built here with mingw-w64 and tested under wine (see docs/windows.md).
WIN_BUILD_DIR ?= build-win
WINEPREFIX ?= $(CURDIR)/$(WIN_BUILD_DIR)/wine
export WINEPREFIX
# wine makes no menu entries, icons or file types on this machine.
export WINEDLLOVERRIDES ?= winemenubuilder.exe=d

windows: deps
	@tools/ensure-deps.sh tools/windows/debian-packages.txt
	@prefix=$$(JOBS=$(JOBS) tools/deps/build.sh windows) && \
	  $(call configure_port,$(WIN_BUILD_DIR),windows,QUINTARO_WIN_DEPS,$$prefix,$(WIN_CMAKE_ARGS))
	cmake --build $(WIN_BUILD_DIR) -j $(JOBS)

windows-test: windows
	tools/windows/run-tests.sh $(WIN_BUILD_DIR)

windows-package: windows
	tools/windows/package.sh $(WIN_BUILD_DIR)

# The ZIP and the web bundle built in two fresh clones of HEAD at different paths, a while apart,
# and compared byte for byte (tools/reproducible.sh; `tools/reproducible.sh deb` does the .deb).
reproducible: deps
	@tools/ensure-deps.sh tools/web/debian-packages.txt tools/windows/debian-packages.txt
	JOBS=$(JOBS) tools/reproducible.sh zip web
