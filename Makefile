# Thin wrapper over CMake: release build in build/, sanitizer build in build-asan/.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
# The interpreter the Python package is built for (Debian's, as the CMake build prefers).
PYTHON ?= $(shell test -x /usr/bin/python3 && echo /usr/bin/python3 || echo python3)

.PHONY: all deps build run test test-release test-asan test-tsan fuzz bench compare python \
        install docs format-check clean

all: build

deps:
	@bash scripts/deps.sh all

build:
	@bash scripts/deps.sh build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSYMDYN_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

# The first run: builds the orbit tool alone, quietly (the log is shown only on failure).
run:
	@bash scripts/deps.sh run
	@mkdir -p build
	@{ cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSYMDYN_TESTS=OFF $(CMAKE_FLAGS) && \
	   cmake --build build -j $(JOBS) --target orbit; } >build/run.log 2>&1 || \
	 { cat build/run.log; exit 1; }
	@./build/bin/orbit -c -m 90 8

test:
	@bash scripts/deps.sh test
	$(MAKE) format-check test-release test-asan test-tsan fuzz docs

test-release:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSYMDYN_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)
	bash scripts/check_install.sh build

test-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSYMDYN_SANITIZE=ON -DSYMDYN_PYTHON=OFF -DSYMDYN_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The threading tests under ThreadSanitizer: only the test binary that holds them is built.
test-tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSYMDYN_PYTHON=OFF -DSYMDYN_TESTS=ON \
	  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread $(CMAKE_FLAGS) >/dev/null
	cmake --build build-tsan -j $(JOBS) --target test_atom
	TSAN_OPTIONS=halt_on_error=1 ./build-tsan/bin/test_atom --gtest_filter='Threads.*'

# Coverage-guided fuzzing of the value-file reader for a bounded time.
fuzz:
	@bash scripts/deps.sh test
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

# Side-by-side timings against the field's peers (installs them from Debian when missing).
compare:
	bash bench/compare/run.sh

python:
	@bash scripts/deps.sh build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSYMDYN_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS) --target python

bench:
	@bash scripts/deps.sh test
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSYMDYN_BENCH=ON -DSYMDYN_TESTS=OFF >/dev/null
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

# Installs the tools, the library, the headers, the CMake and pkg-config files, the man pages,
# the bash completion and (through pip) the Python package into PREFIX (e.g. make install
# PREFIX=~/.local, no root needed).
install:
	@bash scripts/deps.sh build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSYMDYN_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)
	cmake --install build --prefix $(PREFIX)
	@if [ -f build/python/symdyn/_build_info.py ]; then \
	  site=$$($(PYTHON) scripts/python_site.py $(PREFIX)) && \
	  SYMDYN_CMAKE_BUILD_DIR=$(CURDIR)/build $(PYTHON) -m pip install -q --no-build-isolation \
	    --no-deps --upgrade --target "$$site" . && echo "Python package: $$site"; fi

# The HTML reference of the public headers in build/docs/html/ (doxygen warnings are errors).
docs:
	@bash scripts/deps.sh docs
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	cmake --build build --target docs
	@echo "API reference: build/docs/html/index.html"

# Fails on any difference from the formatting rules in .clang-format.
format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz build-compare build-shared
