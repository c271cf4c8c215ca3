# The two commands of the README, plus benchmarks and a sanitizer build.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run install test bench asan fuzz clean

all: build

deps:
	@scripts/install-deps

# Configure every time: folders join the build when they appear, which a glob cannot notice.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Without a display, scripts/run-telvane starts a virtual X server and saves a screenshot.
run: build
	@TELVANE_SCREENSHOT=$${TELVANE_SCREENSHOT:-$(CURDIR)/$(BUILD)/telvane-run.png} scripts/run-telvane $(BUILD)/app/telvane $(ARGS)

# Installs into PREFIX (default ~/.local, no root needed): programs, guide, manual pages, desktop entry, icons.
PREFIX ?= $(HOME)/.local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	cmake -S . -B $(BUILD)-release -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD)-release -j $(JOBS)
	@for b in $(BUILD)-release/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

asan: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DTLV_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS) --timeout 600

# libFuzzer runs of every fuzz target under the sanitizers, FUZZ_SECONDS each (clang only).
FUZZ_SECONDS ?= 30
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=Debug -DTLV_SANITIZE=ON -DTLV_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_targets
	@for f in $(BUILD)-fuzz/tests/fuzz/fuzz_*; do echo "== $$f"; \
	  QT_QPA_PLATFORM=offscreen "$$f" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 || exit 1; done

clean:
	rm -rf $(BUILD) $(BUILD)-release $(BUILD)-asan $(BUILD)-fuzz
