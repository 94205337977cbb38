#!/usr/bin/env bash
# Builds Tracinor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
if [ -x build/app/tracinor ]; then
  exec build/app/tracinor "$@"
fi
exec build/cli/tracinor-export --list
