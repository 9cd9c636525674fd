# The two commands a person needs: `make run` and `make test`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
DRIVE_D ?= $(HOME)/TandorelD
CMAKE_COMMON := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTANDOREL_WERROR=ON

.PHONY: run test test-tsan bootstrap build build-asan build-fuzz fuzz windows-check windows \
	windows-test windows-installer bench format clean

bootstrap:
	@bash scripts/bootstrap.sh

build: bootstrap
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

build-asan: bootstrap
	cmake -S . -B build/asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DTANDOREL_SANITIZE=ON -DTANDOREL_BENCH=OFF
	cmake --build build/asan -j $(JOBS)

build-fuzz: bootstrap
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTANDOREL_FUZZ=ON -DTANDOREL_GUI=OFF -DTANDOREL_BENCH=OFF
	cmake --build build/fuzz -j $(JOBS) --target $$(cd fuzz && ls *.cpp 2>/dev/null | sed 's/\.cpp$$//' | tr '\n' ' ')

# A short fuzzing pass over the seed corpus: finds regressions, not new bugs.
fuzz: build-fuzz
	@bash scripts/run_fuzzers.sh build/fuzz

run: build
	@mkdir -p "$(DRIVE_D)"
	TANDOREL_DRIVE_D="$${TANDOREL_DRIVE_D:-$(DRIVE_D)}" ./build/release/tandorel

# The Windows-only code compiled with mingw-w64 (it cannot run here).
windows-check: bootstrap
	@bash scripts/check_windows_code.sh

# The Windows build: cross-compiled with mingw-w64 against a prefix of Windows libraries
# (made by build-windows-deps.sh; ours is ../shared/windows/mingw64-prefix.tar.xz), unpacked
# into build/ at build time, and run under Wine (README, "Windows").
WINDOWS_DEPS ?= $(CURDIR)/../shared/windows/mingw64-prefix.tar.xz
WIN_PREFIX := $(CURDIR)/build/mingw64-prefix

$(WIN_PREFIX)/.unpacked: $(WINDOWS_DEPS)
	rm -rf $(WIN_PREFIX)
	mkdir -p build
	tar -xJf $(WINDOWS_DEPS) -C build/
	touch $@

windows: bootstrap $(WIN_PREFIX)/.unpacked
	cmake -S . -B build/windows $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DTANDOREL_BENCH=OFF \
	    -DCMAKE_TOOLCHAIN_FILE=$(WIN_PREFIX)/share/cmake/mingw64.cmake \
	    -DCMAKE_PREFIX_PATH=$(WIN_PREFIX) -DQT_HOST_PATH=/usr \
	    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
	cmake --build build/windows -j $(JOBS)

# Every test program as .exe under Wine (the window on Xvfb), the checkers on the Linux side;
# WINDOWS_TESTS (a ctest regular expression over the program names) picks some.
WINDOWS_TESTS ?= .
windows-test: windows
	cd build/windows && xvfb-run -a -s "-screen 0 1280x1024x24" \
	    ctest --output-on-failure -j $(JOBS) -R '$(WINDOWS_TESTS)'

windows-installer: windows
	cmake --build build/windows --target windows-dist
	bash scripts/windows/make_installer.sh build/windows
	bash scripts/windows/test_installer.sh build/windows

# The fuzzers run first so that ctest's summary is the last thing printed.
test: build build-asan
	$(MAKE) windows-check
	$(MAKE) fuzz
	cd build/asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	cd build/release && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The window layer, its worker threads and the Qt-layer tests under ThreadSanitizer. Qt is
# not instrumented: tests/tsan.supp ignores what Qt's own code does, nothing of ours.
test-tsan: bootstrap
	cmake -S . -B build/tsan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DTANDOREL_TSAN=ON -DTANDOREL_BENCH=OFF
	cmake --build build/tsan -j $(JOBS) --target test_app
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
	    QT_QPA_PLATFORM=offscreen build/tsan/tests/test_app

bench: build
	@bash scripts/run_benchmarks.sh build/release

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
