#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Tracinor (the release preset, into build-release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh run
cmake --preset release
cmake --build --preset release
if [ -x build-release/app/tracinor ]; then
  exec build-release/app/tracinor "$@"
fi
exec build-release/cli/tracinor-export --list
