#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Tracinor optimised (the release preset, what run.sh starts), then the bench
# preset (optimised, with the tests and benchmarks: every program must compile optimised with
# every warning an error too), then the tests preset (address and undefined-behaviour
# sanitizers), and runs every test of the sanitizer build, then the address-space limits in the
# optimised build (the sanitizers cannot run under them); then runs each fuzz target for a few
# seconds. CTEST_PARALLEL_LEVEL, when set, is the number of tests run at once (all the cores
# otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh test
for preset in release bench tests; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
done
./scripts/print-queue.sh
ctest --preset tests -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
ctest --preset limits -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
./scripts/fuzz.sh
