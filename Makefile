# Top-level entry. `make` installs what is missing, builds everything and
# runs the main job (the built-in guitar riff rendered through every preset
# into out/); `make test` builds and runs the whole test suite.
#   make test SANITIZE=1   the same suite under AddressSanitizer + UBSan
#   make test TSAN=1       under ThreadSanitizer
#   make install PREFIX=/path/to/vst3/folder VST2_PREFIX=/path/to/vst/folder
#                          (defaults: ~/.vst3 for the bundle, ~/.vst for the
#                          VST 2 link to the library inside it)
#   make bench             benchmarks
#   make test-windows      the Windows x64 cross build (mingw-w64, build-win/)
#                          and its suite under Wine

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= $(HOME)/.vst3
VST2_PREFIX ?= $(HOME)/.vst

ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-asan
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_SANITIZE=ON -DZELVAR_BUILD_BENCHMARKS=OFF
else ifeq ($(TSAN),1)
BUILD_DIR ?= build-tsan
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_TSAN=ON -DZELVAR_BUILD_BENCHMARKS=OFF
else
BUILD_DIR ?= build
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=Release
endif

WIN_BUILD_DIR ?= build-win

.PHONY: all deps configure build demo test test-windows install bench clean

all: demo

demo: build
	@$(BUILD_DIR)/tools/render/zelvar-render --demo out

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The Windows suite compares its output with the Linux build's, so the
# Linux build comes first.
test-windows: build
	@cmake -S . -B $(WIN_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64.cmake -DZELVAR_EDITOR=ON \
	       -DZELVAR_LINUX_BUILD=$(CURDIR)/$(BUILD_DIR) >/dev/null
	@cmake --build $(WIN_BUILD_DIR) -j $(JOBS)
	@cd $(WIN_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

install: build
	@cmake -DBUNDLE_DIR=$(CURDIR)/$(BUILD_DIR)/Zelvar.vst3 -DDEST=$(PREFIX) -DVST2_DEST=$(VST2_PREFIX) \
	       -P cmake/InstallBundle.cmake

bench: build
	@$(BUILD_DIR)/bench/zelvar_bench
	@if [ -x $(BUILD_DIR)/bench/spectral_bench ]; then $(BUILD_DIR)/bench/spectral_bench; fi

clean:
	rm -rf build build-asan build-tsan build-win out
