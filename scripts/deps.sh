#!/usr/bin/env bash
# Installs the Debian packages the build needs; without root it only names what is missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libgmp-dev googletest libgtest-dev libbenchmark-dev libpng-dev python3 python3-dev pybind11-dev python3-pytest clang libclang-rt-14-dev parallel)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
