#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The build installed as a user installs it, for the tests of the installed tree:
#
#   install_tree.sh BUILD FOLDER
#
# Installs BUILD with `cmake --install` into FOLDER/staged, then moves that prefix to
# FOLDER/prefix, so that the tests see a tree that must find its own files wherever it lies.
set -euo pipefail
build=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cmake --install "$build" --prefix "$out/staged" >"$out/install.log"
mv "$out/staged" "$out/prefix"
