#!/usr/bin/env bash
# Set-up of a fresh machine, build, and one of two actions:
#   scripts/setup.sh example   build and run the bundled example case
#   scripts/setup.sh test      build and run every test
set -euo pipefail
action="${1:-example}"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"

packages=(g++ cmake make pkg-config libhdf5-dev hdf5-tools libaec-dev zlib1g-dev libgctp-dev libgtest-dev python3-h5py)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 2)"
# Optimised as RelWithDebInfo, without the debug information: the generated
# code is the same, and the build takes half the time (configure a build of
# your own with -g to debug).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null

case "$action" in
  example)
    # The example needs the program alone, not the tests.
    cmake --build build -j"$jobs" --target qel
    # Run in a copy under build/, so the run's files stay out of the sources.
    rm -rf build/examples/bay
    mkdir -p build/examples
    cp -r examples/bay build/examples/bay
    cd build/examples/bay
    "$top/build/qel" bay.qelcards </dev/null
    ;;
  test)
    bash scripts/check_layers.sh
    cmake --build build -j"$jobs"
    cd build
    # On a fresh build, start the longest tests first (the quiet costs of
    # tests/ctest_costs.txt), so that the cores finish together rather than
    # one running the longest test alone at the end; later runs go by their
    # own times. Each test's time limit is in proportion to its quiet cost
    # (cmake/test_limits.cmake), so that a busy machine slows the suite
    # without stopping a long test.
    mkdir -p Testing/Temporary
    [ -f Testing/Temporary/CTestCostData.txt ] || cp ../tests/ctest_costs.txt Testing/Temporary/CTestCostData.txt
    ctest --output-on-failure -j"$jobs"
    ;;
  *)
    echo "usage: scripts/setup.sh [example|test]" >&2
    exit 2
    ;;
esac
