# make build: the program at build/pentrail; make run: build and start it;
# make test: build and run every test, also in a build with sanitizers;
# make fuzz: build the fuzzers and run each for a while on its corpus;
# make bench: build and run the benchmarks;
# make web: build the page into build-web/page/; make run-web: build it and serve it on 127.0.0.1;
# make install: build and install into $(DESTDIR)$(PREFIX); make package: build the Debian
# package into build/.
# make windows: cross-compile the Windows program into build-windows/pentrail.exe and .com;
# make package-windows: build them, zip them with their start text and make their installer
# (an MSI) into build-windows/.
# Each command first installs the Debian packages it needs (scripts/install-deps says which).
BUILD_DIR := build
SANITIZE_DIR := build-sanitize
FUZZ_DIR := build-fuzz
WEB_DIR := build-web
PAGE_DIR := $(WEB_DIR)/page
WINDOWS_DIR := build-windows
JOBS := $(shell nproc)
PREFIX := /usr/local
# Every build that make configures treats warnings as errors, here as in CI: the developer sees
# what CI sees. A plain cmake configure only shows them (PENTRAIL_WERROR is OFF there).
WARNINGS := -DPENTRAIL_WERROR=ON

.PHONY: test-deps bench-deps configure build run test test-sanitize fuzz bench web run-web install package windows \
	package-windows clean

# The native build, configured with the folders of the page and of the Windows program, which are
# built apart, for their tests.
configure:
	@scripts/install-deps build
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WARNINGS) \
		-DPENTRAIL_WEB_DIR=$(CURDIR)/$(PAGE_DIR) \
		-DPENTRAIL_WINDOWS_DIR=$(CURDIR)/$(WINDOWS_DIR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/pentrail

# Every test: the page's and the Windows program's (with its packages), whose builds are made
# first, fail here rather than skip when their build is not there.
test: test-deps build web package-windows test-sanitize
	@PENTRAIL_REQUIRE_BUILDS=1 \
		ctest --test-dir $(BUILD_DIR) --no-tests=error --output-on-failure -j $(JOBS)

test-deps:
	@scripts/install-deps test

test-sanitize: test-deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DPENTRAIL_SANITIZE=ON $(WARNINGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tests/leaks.supp:print_suppressions=0 \
		ctest --test-dir $(SANITIZE_DIR) --no-tests=error --output-on-failure -j $(JOBS)

# make fuzz FUZZ_SECONDS=N runs each fuzzer for N seconds instead of the PENTRAIL_FUZZ_SECONDS
# that fuzz/CMakeLists.txt sets.
fuzz:
	@scripts/install-deps fuzz
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 $(WARNINGS) \
		-DPENTRAIL_FUZZ=ON \
		$(if $(FUZZ_SECONDS),-DPENTRAIL_FUZZ_SECONDS=$(FUZZ_SECONDS),-UPENTRAIL_FUZZ_SECONDS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target pentrail_fuzzers
	@cmake --build $(FUZZ_DIR) --target run_fuzzers

# The tools with which the benchmarks close a window and type into it, built with the tests.
WINDOW_TOOLS := CLOSE_WINDOW=$(BUILD_DIR)/tests/e2e/e2e_close_window \
	TYPE_KEYS=$(BUILD_DIR)/tests/e2e/e2e_type_keys

bench: bench-deps build web windows
	@$(BUILD_DIR)/bench/pentrail_bench
	@PENTRAIL=$(BUILD_DIR)/pentrail $(WINDOW_TOOLS) \
		LATENCY=$(BUILD_DIR)/bench/pentrail_window_latency \
		WINDOW_START=$(BUILD_DIR)/bench/pentrail_window_start /usr/bin/python3 bench/system_bench.py
	@/usr/bin/python3 bench/web_bench.py $(PAGE_DIR)
	@PENTRAIL=$(BUILD_DIR)/pentrail /usr/bin/python3 bench/terminal_bytes.py
	@PENTRAIL_WINDOWS=$(WINDOWS_DIR)/pentrail.exe PENTRAIL=$(BUILD_DIR)/pentrail $(WINDOW_TOOLS) \
		/usr/bin/python3 bench/windows_bench.py

bench-deps:
	@scripts/install-deps bench

# The page's icons are drawn by the native build's pentrail_draw_icon. Emscripten's JavaScript
# optimizer finds Debian's acorn only through NODE_PATH. The page is built for speed (Release):
# its module comes out smaller so than for size, as Asyncify's code optimizes away the more,
# and paints its first picture sooner.
web: configure
	@scripts/install-deps web
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target pentrail_draw_icon
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release $(WARNINGS) \
		-DPENTRAIL_DRAW_ICON=$(CURDIR)/$(BUILD_DIR)/packaging/pentrail_draw_icon >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_DIR) -j $(JOBS)

run-web: web
	@/usr/bin/python3 scripts/serve-web $(PAGE_DIR)

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

package: build
	@scripts/install-deps package
	@cpack --config $(BUILD_DIR)/CPackConfig.cmake -B $(BUILD_DIR)

# The program's icon is drawn by the native build's pentrail_draw_icon.
windows: configure
	@scripts/install-deps windows
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target pentrail_draw_icon
	@cmake -S . -B $(WINDOWS_DIR) -DCMAKE_BUILD_TYPE=MinSizeRel $(WARNINGS) \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
		-DPENTRAIL_DRAW_ICON=$(CURDIR)/$(BUILD_DIR)/packaging/pentrail_draw_icon >/dev/null
	@cmake --build $(WINDOWS_DIR) -j $(JOBS)

package-windows: windows
	@cmake --build $(WINDOWS_DIR) --target package_windows

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(WEB_DIR) $(WINDOWS_DIR)
