#!/usr/bin/env bash
# Installs the library into temporary prefixes, static (from the given build tree) and shared
# (a library-only build in build-shared/), and builds a consumer of <symdyn/symdyn.h> against
# each, once through find_package and once through pkg-config; each consumer must print and
# write what the example is known to. Also checks that every installed file is under its prefix.
#
#   scripts/check_install.sh <build dir>
# Extra configure flags for the consumers (e.g. sanitizer flags matching the build) may be
# given in EXAMPLES_CMAKE_FLAGS.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <build dir>" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)

# Installs the library component of a build tree into a prefix; every file must land inside.
# (The Python package is a component of its own, and pip install . its way in.)
install_into() {
  local tree=$1 prefix=$2
  cmake --install "$tree" --prefix "$prefix" --component Unspecified >/dev/null
  local manifest=$tree/install_manifest_Unspecified.txt
  if grep -v "^$prefix/" "$manifest"; then
    echo "check_install: files installed outside $prefix (above)" >&2
    exit 1
  fi
  [ -f "$prefix/include/symdyn/symdyn.h" ] || { echo "check_install: no <symdyn/symdyn.h>" >&2; exit 1; }
}

# Runs a consumer binary on the known example and compares its output and file.
check_consumer() {
  local binary=$1 label=$2
  "$binary" "$data/minimize_example.sa" "$work/minimal.dfa" >"$work/stdout"
  diff -u "$data/minimize_example.out" "$work/stdout"
  diff -u "$data/minimize_example.dfa" "$work/minimal.dfa"
  rm -f "$work/minimal.dfa"
  echo "check_install: $label"
}

consume() {
  local kind=$1 prefix=$2
  # shellcheck disable=SC2086  # the extra flags are meant to split into words
  cmake -S "$root/examples" -B "$work/cmake-$kind" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release ${EXAMPLES_CMAKE_FLAGS:-} >/dev/null
  cmake --build "$work/cmake-$kind" -j "$jobs" >/dev/null
  check_consumer "$work/cmake-$kind/minimize_file" "$kind library through find_package"

  local pc_flags=()
  [ "$kind" = static ] && pc_flags=(--static)
  # shellcheck disable=SC2046  # pkg-config output is a list of flags
  PKG_CONFIG_PATH=$prefix/lib/pkgconfig c++ -std=c++20 -O1 "$root/examples/minimize_file.cpp" \
    -o "$work/pc-$kind" $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs "${pc_flags[@]}" symdyn) \
    -Wl,-rpath,"$prefix/lib"
  check_consumer "$work/pc-$kind" "$kind library through pkg-config"
}

install_into "$build_dir" "$work/static"
[ -f "$work/static/lib/libsymdyn.a" ] || { echo "check_install: no libsymdyn.a" >&2; exit 1; }
consume static "$work/static"

shared_dir=$root/build-shared
cmake -S "$root" -B "$shared_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DSYMDYN_TESTS=OFF -DSYMDYN_PYTHON=OFF >/dev/null
cmake --build "$shared_dir" -j "$jobs" --target symdyn >/dev/null
install_into "$shared_dir" "$work/shared"
soname=$(objdump -p "$work/shared/lib/libsymdyn.so" | awk '/SONAME/ {print $2}')
[ "$soname" = "libsymdyn.so.0" ] || { echo "check_install: soname '$soname'" >&2; exit 1; }
consume shared "$work/shared"

# The whole install, as make install does it: tools, man pages, completion and, through pip,
# the Python package; every file under the prefix, the tools and the package usable from it.
full=$work/full
cmake --install "$build_dir" --prefix "$full" >/dev/null
if grep -v "^$full/" "$build_dir/install_manifest.txt"; then
  echo "check_install: files installed outside $full (above)" >&2
  exit 1
fi
for f in bin/orbit bin/symdyn share/man/man1/orbit.1 share/bash-completion/completions/symdyn; do
  [ -e "$full/$f" ] || { echo "check_install: $f not installed" >&2; exit 1; }
done
[ "$("$full/bin/orbit" -c -m 90 8)" = "CA: 90  cyclic: 1  trans/per:      4      1" ]
"$full/bin/symdyn" --version | grep -q '^symdyn [0-9]'
python=${PYTHON:-/usr/bin/python3}
if [ -f "$build_dir/python/symdyn/_build_info.py" ] && [ -x "$python" ]; then
  site=$("$python" "$root/scripts/python_site.py" "$full")
  case $site in "$full"/*) ;; *) echo "check_install: Python site $site" >&2; exit 1 ;; esac
  (cd "$root" && SYMDYN_CMAKE_BUILD_DIR=$build_dir "$python" -m pip install -q \
    --no-build-isolation --no-deps --target "$site" . 2>/dev/null)
  (cd "$work" && PYTHONPATH=$site "$python" -c \
    "import symdyn, sys; assert symdyn.__file__.startswith('$full'); sys.exit(symdyn.classifyCA(symdyn.CA(110)))")
fi
echo "check_install: make install's files are all under the prefix, and they run"
