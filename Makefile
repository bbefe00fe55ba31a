# The two commands: `make play` builds and launches the game, `make test` builds and runs every test.
PRESET ?= default
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build deps configure bench contact-sheet assets package clean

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

# build/quintaro_<version>_<arch>.deb (cmake/Package.cmake).
package: build
	cmake --build $(BUILD_DIR) --target package

# The runtime resource tree (build/assets), and one PNG of every picture for review.
assets: configure
	cmake --build $(BUILD_DIR) --target quintaro_assets

contact-sheet: configure
	cmake --build $(BUILD_DIR) --target quintaro_contact_sheet

clean:
	rm -rf $(BUILD_DIR)
