#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fuzz.sh [SECONDS]: builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour
# sanitizers; the fuzz preset, into build-fuzz) and runs each one for SECONDS (5 by default) under
# CTest. A target that fails leaves its input in build-fuzz/fuzz/<target>-work/. Without clang it
# builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed (scripts/setup.sh installs it); no fuzz targets built"
  exit 0
fi
cmake --preset fuzz -DTRACINOR_FUZZ_SECONDS="$seconds"
cmake --build --preset fuzz
ctest --preset fuzz -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
