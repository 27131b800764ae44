# Thin wrapper over CMake: release build in build/, sanitizer build in build-asan/.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test test-release test-asan test-tsan fuzz bench compare python clean

all: build

deps:
	@bash scripts/deps.sh

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

run: deps build
	./build/bin/orbit -c -m 90 8

test: deps test-release test-asan test-tsan fuzz

test-release: build
	cd build && ctest --output-on-failure -j $(JOBS)
	bash scripts/check_install.sh build

test-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSYMDYN_SANITIZE=ON -DSYMDYN_PYTHON=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The threading tests under ThreadSanitizer: only the test binary that holds them is built.
test-tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSYMDYN_PYTHON=OFF \
	  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread $(CMAKE_FLAGS) >/dev/null
	cmake --build build-tsan -j $(JOBS) --target test_atom
	TSAN_OPTIONS=halt_on_error=1 ./build-tsan/bin/test_atom --gtest_filter='Threads.*'

# Coverage-guided fuzzing of the value-file reader for a bounded time.
fuzz: deps
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

# Side-by-side timings against the field's peers (installs them from Debian when missing).
compare:
	bash bench/compare/run.sh

python: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS) --target python

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSYMDYN_BENCH=ON -DSYMDYN_TESTS=OFF >/dev/null
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz build-compare
