#!/usr/bin/env bash
# Builds Tracinor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRACINOR_BUILD_TESTS=OFF -DTRACINOR_BUILD_BENCH=OFF
cmake --build build
if [ -x build/app/tracinor ]; then
  exec build/app/tracinor "$@"
fi
exec build/cli/tracinor-export --list
