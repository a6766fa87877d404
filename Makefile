# Top-level entry. `make` installs what building the plug-in needs, builds
# the bundle and zelvar-render only, and runs the main job (the built-in
# guitar riff rendered through every preset into out/); `make test` installs
# the rest, builds everything and runs the whole test suite.
#   make test SANITIZE=1   the same suite under AddressSanitizer + UBSan
#   make test TSAN=1       under ThreadSanitizer
#   make install PREFIX=/path/to/vst3/folder VST2_PREFIX=/path/to/vst/folder
#                          (defaults: ~/.vst3 for the bundle, ~/.vst for the
#                          VST 2 link to the library inside it)
#   make live              zelvar-live, the standalone JACK program with the
#                          panel (build/live/zelvar-live)
#   make bench             benchmarks
#   make test-windows      the Windows x64 cross build (mingw-w64, build-win/)
#                          and its suite under Wine

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= $(HOME)/.vst3
VST2_PREFIX ?= $(HOME)/.vst

ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-asan
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_SANITIZE=ON
BENCHMARKS = OFF
else ifeq ($(TSAN),1)
BUILD_DIR ?= build-tsan
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_TSAN=ON
BENCHMARKS = OFF
else
BUILD_DIR ?= build
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=Release
BENCHMARKS = ON
endif

WIN_BUILD_DIR ?= build-win

.PHONY: all deps deps-build deps-live live configure configure-build build build-demo demo test test-windows install bench clean

all: demo

# The main job needs only the bundle and the renderer (and what the build
# runs to make them: the artwork and cabinet bank generators), so it installs
# and builds only those.
demo: build-demo
	@$(BUILD_DIR)/tools/render/zelvar-render --demo out

deps-build:
	@bash scripts/install-deps.sh --build-only

deps-live:
	@bash scripts/install-deps.sh --live

deps:
	@bash scripts/install-deps.sh

# A new build folder is configured without tests and benchmarks, whose
# packages may be missing; a configured one keeps its choice (after
# `make test` they stay on, and switching costs only a reconfigure).
configure-build: deps-build
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ]; then \
	   cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null; \
	 else \
	   cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DZELVAR_BUILD_TESTS=OFF -DZELVAR_BUILD_BENCHMARKS=OFF >/dev/null; \
	 fi

build-demo: configure-build
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target zelvar_bundle zelvar-render

# The standalone program needs JACK besides what the bundle needs; a build
# folder configured before JACK was installed finds it on this reconfigure.
live: deps-live configure-build
	@cmake -S . -B $(BUILD_DIR) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target zelvar-live
	@echo "built $(BUILD_DIR)/live/zelvar-live"

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DZELVAR_BUILD_TESTS=ON -DZELVAR_BUILD_BENCHMARKS=$(BENCHMARKS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The Windows suite compares its output with the Linux build's, so the
# Linux build comes first.
test-windows: build
	@bash scripts/build-windows-deps.sh $(WIN_BUILD_DIR)/deps
	@cmake -S . -B $(WIN_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64.cmake -DZELVAR_EDITOR=ON \
	       -DZELVAR_LINUX_BUILD=$(CURDIR)/$(BUILD_DIR) >/dev/null
	@cmake --build $(WIN_BUILD_DIR) -j $(JOBS)
	@cd $(WIN_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

install: configure-build
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target zelvar_bundle
	@cmake -DBUNDLE_DIR=$(CURDIR)/$(BUILD_DIR)/Zelvar.vst3 -DDEST=$(PREFIX) -DVST2_DEST=$(VST2_PREFIX) \
	       -P cmake/InstallBundle.cmake

bench: build
	@$(BUILD_DIR)/bench/zelvar_bench
	@if [ -x $(BUILD_DIR)/bench/spectral_bench ]; then $(BUILD_DIR)/bench/spectral_bench; fi

clean:
	rm -rf build build-asan build-tsan build-win out
