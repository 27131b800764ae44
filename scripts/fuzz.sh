#!/usr/bin/env bash
# Fuzzes the value-file reader: builds the library with clang (ASan, UBSan and libFuzzer
# coverage) in build-fuzz/, links tests/fuzz/read_atom_fuzz.cpp against it and runs it for a
# bounded time. Fails on any crash, leak, sanitizer report or failed property.
#
#   scripts/fuzz.sh [seconds]      (default 60)
#
# New inputs found go to build-fuzz/corpus; the seeds in tests/fuzz/corpus are only read.
# A failing input is left as build-fuzz/crash-* (or leak-*, timeout-*, oom-*).
set -euo pipefail

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: $0 [seconds]" >&2
  exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
cxx=${CXX_FUZZ:-clang++}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz: $cxx not found (install clang and libclang-rt-dev)" >&2
  exit 1
fi

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSYMDYN_SANITIZE=ON -DSYMDYN_TESTS=OFF -DSYMDYN_BENCH=OFF -DSYMDYN_PYTHON=OFF \
  -DSYMDYN_FOLDERS="core;graph;ca;atom;fsm;sgroup;io" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" -j "$(nproc)" --target symdyn

"$cxx" -std=c++20 -g -O1 -Wall -Wextra -Werror -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/inc" "$root/tests/fuzz/read_atom_fuzz.cpp" "$build/libsymdyn.a" -lgmpxx -lgmp \
  -o "$build/read_atom_fuzz"

mkdir -p "$build/corpus"
cd "$build"
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./read_atom_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -dict="$root/tests/fuzz/read_atom.dict" -print_final_stats=1 \
    "$build/corpus" "$root/tests/fuzz/corpus"
