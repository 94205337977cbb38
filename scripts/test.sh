#!/usr/bin/env bash
# Builds Tracinor optimised (every warning is an error there too), then with the address and
# undefined-behaviour sanitizers, and runs every test of the sanitizer build; then runs each fuzz
# target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh test
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRACINOR_SANITIZE=ON -DTRACINOR_BUILD_BENCH=OFF \
  -DTRACINOR_PACKAGE_BUILD="$PWD/build-release"
cmake --build build-tests
./scripts/print-queue.sh
ctest --test-dir build-tests --output-on-failure -j "$(nproc)"
./scripts/fuzz.sh
