# make build: the program at build/pentrail; make run: build and start it;
# make test: build and run every test, also in a build with sanitizers;
# make bench: build and run the benchmarks.
BUILD_DIR := build
SANITIZE_DIR := build-sanitize
JOBS := $(shell nproc)

.PHONY: deps configure build run test test-sanitize bench clean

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

bench: build
	@$(BUILD_DIR)/bench/pentrail_bench

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
