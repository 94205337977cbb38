#!/usr/bin/env bash
# fuzz.sh [SECONDS]: builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour
# sanitizers) into build-fuzz and runs each one for SECONDS (5 by default) under CTest. A target
# that fails leaves its input in build-fuzz/fuzz/<target>-work/. Without clang it builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed (scripts/setup.sh installs it); no fuzz targets built"
  exit 0
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRACINOR_BUILD_FUZZ=ON -DTRACINOR_BUILD_APP=OFF -DTRACINOR_BUILD_TESTS=OFF \
  -DTRACINOR_BUILD_BENCH=OFF -DTRACINOR_FUZZ_SECONDS="$seconds"
cmake --build build-fuzz --target lzw_round_trip ascii85_round_trip escapers export_run
ctest --test-dir build-fuzz --output-on-failure -j "$(nproc)"
