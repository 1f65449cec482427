# make build: the program at build/pentrail; make run: build and start it;
# make test: build and run every test, also in a build with sanitizers;
# make fuzz: build the fuzzers and run each for a while on its corpus;
# make bench: build and run the benchmarks.
BUILD_DIR := build
SANITIZE_DIR := build-sanitize
FUZZ_DIR := build-fuzz
FUZZ_SECONDS := 30
JOBS := $(shell nproc)

.PHONY: deps configure build run test test-sanitize fuzz bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/pentrail

test: build test-sanitize
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DPENTRAIL_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tests/leaks.supp \
		ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
		-DPENTRAIL_FUZZ=ON -DPENTRAIL_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target pentrail_fuzzers
	@cmake --build $(FUZZ_DIR) --target run_fuzzers

bench: build
	@$(BUILD_DIR)/bench/pentrail_bench
	@PENTRAIL=$(BUILD_DIR)/pentrail CLOSE_WINDOW=$(BUILD_DIR)/tests/e2e/e2e_close_window \
		LATENCY=$(BUILD_DIR)/bench/pentrail_window_latency /usr/bin/python3 bench/system_bench.py

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
