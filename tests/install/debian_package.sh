#!/usr/bin/env bash
# The Debian package of a build, for the tests of its contents:
#
#   debian_package.sh BUILD FOLDER
#
# Runs cpack's DEB generator on BUILD (its own install, into FOLDER) and leaves the package as
# FOLDER/tracinor.deb.
set -euo pipefail
build=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log"
packages=("$out"/tracinor_*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || {
  echo "debian package: cpack made no single package: $(cat "$out/cpack.log")" >&2
  exit 1
}
mv "${packages[0]}" "$out/tracinor.deb"
