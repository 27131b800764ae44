#!/usr/bin/env bash
# Installs the Debian packages a target needs (as root, quietly), or names the missing ones.
#
#   scripts/deps.sh [run|build|test|docs|all]     (default: all)
#
# run: the library and the tools; build: also the Python package; test: also what the test
# suite, the benchmarks and the fuzzer need; docs: the API reference; all: every group and
# the optional Graphviz (for `symdyn dot` pipelines and the notebook pictures).
set -euo pipefail
run=(cmake g++ make libgmp-dev libpng-dev)
build=(python3 python3-dev pybind11-dev python3-numpy python3-setuptools python3-wheel python3-pip
       python3-venv help2man)
test=(pkg-config googletest libgtest-dev libbenchmark-dev python3-pytest python3-dask
      python3-distributed clang libclang-rt-14-dev clang-format parallel python3-nbclient
      python3-ipykernel python3-tqdm)
docs=(doxygen)
optional=(graphviz)
case "${1:-all}" in
  run) packages=("${run[@]}") ;;
  build) packages=("${run[@]}" "${build[@]}") ;;
  test) packages=("${run[@]}" "${build[@]}" "${test[@]}" "${docs[@]}") ;;
  docs) packages=("${run[@]}" "${docs[@]}") ;;
  all) packages=("${run[@]}" "${build[@]}" "${test[@]}" "${docs[@]}" "${optional[@]}") ;;
  *) echo "usage: $0 [run|build|test|docs|all]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  log=$(mktemp)
  export DEBIAN_FRONTEND=noninteractive
  if ! { apt-get update -qq && apt-get install -y -qq "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "error: could not install: ${missing[*]}" >&2
    exit 1
  fi
  rm -f "$log"
else
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
