#!/usr/bin/env bash
# Installs a configured and built tree into a temporary prefix, builds examples/ against the
# installed package and checks what the example prints and writes.
#
#   scripts/check_install.sh <build dir>
# Extra configure flags for the examples (e.g. sanitizer flags matching the build) may be
# given in EXAMPLES_CMAKE_FLAGS.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <build dir>" >&2
  exit 2
fi
build_dir=$1
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The C++ package only: the Python package is its own component (and pip install . its way in).
cmake --install "$build_dir" --prefix "$work/prefix" --component Unspecified >/dev/null
# shellcheck disable=SC2086  # the extra flags are meant to split into words
cmake -S "$root/examples" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE=Release ${EXAMPLES_CMAKE_FLAGS:-} >/dev/null
cmake --build "$work/build" -j "$(nproc)" >/dev/null

"$work/build/minimize_file" "$data/minimize_example.sa" "$work/minimal.dfa" >"$work/stdout"
diff -u "$data/minimize_example.out" "$work/stdout"
diff -u "$data/minimize_example.dfa" "$work/minimal.dfa"
echo "check_install: the installed package builds and runs the example"
