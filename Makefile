# make build: the program at build/pentrail; make run: build and start it;
# make test: build and run every test; make bench: build and run the benchmarks.
BUILD_DIR := build
JOBS := $(shell nproc)

.PHONY: deps configure build run test bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/pentrail

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD_DIR)/bench/pentrail_bench

clean:
	@rm -rf $(BUILD_DIR)
