#!/usr/bin/env bash
# Times symdyn against its peers on the same seeded inputs and prints one table; the table
# also goes into bench/compare/RESULTS.md. Peers missing from the machine are installed from
# Debian's packages (as root; otherwise their names are printed and the script stops).
#
#   bash bench/compare/run.sh [--runs N] [--cap SECONDS] [--only sgroup,dfa,ca] [--no-results]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${COMPARE_BUILD:-$root/build-compare}"
results="$here/RESULTS.md"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-results) results="" ;;
    *) args+=("$1") ;;
  esac
  shift
done

# ---- the build's own packages, then the peers
bash "$root/scripts/deps.sh"
need=()
command -v gap >/dev/null || need+=(gap-core gap-libs)
[ -f /usr/share/java/automaton.jar ] || need+=(libautomaton-java)
command -v javac >/dev/null || need+=(default-jdk-headless)
command -v foma >/dev/null || need+=(foma)
command -v bgolly >/dev/null || need+=(golly)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages: ${need[*]} (install them as root)" >&2
    exit 1
  fi
  echo "installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# ---- symdyn: the release library in its own build directory, the driver built against it
# The folders the driver needs, so that work in progress elsewhere cannot stop the run.
cmake -S "$root" -B "$build/lib" -DCMAKE_BUILD_TYPE=Release -DSYMDYN_TESTS=OFF \
  -DSYMDYN_FOLDERS="core;graph;ca;atom;fsm;sgroup;io" >/dev/null
cmake --build "$build/lib" -j "$(nproc)" --target symdyn >/dev/null
cmake -S "$here" -B "$build/driver" -DCMAKE_BUILD_TYPE=Release \
  -DSYMDYN_LIBRARY="$build/lib/libsymdyn.a" >/dev/null
cmake --build "$build/driver" >/dev/null

# ---- the Java library's driver
mkdir -p "$build/java"
javac -d "$build/java" -cp /usr/share/java/automaton.jar "$here/BricsDriver.java"

python3 "$here/compare.py" --driver "$build/driver/driver" \
  --java-classpath "$build/java:/usr/share/java/automaton.jar" \
  --work "$build/inputs" ${results:+--results "$results"} "${args[@]}"
