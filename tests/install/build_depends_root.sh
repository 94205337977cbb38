#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package built from the checkout where nothing but its Build-Depends is installed:
#
#   build_depends_root.sh RELEASE SOURCE FOLDER
#
# Makes a minimal root of RELEASE (bookworm or trixie; mmdebstrap --variant=minbase, from this
# machine's Debian sources with their suites named for RELEASE) holding only build-essential and
# dpkg-dev, copies the checkout SOURCE (the files git tracks or would track) into it, installs the
# package's Build-Depends there (apt-get build-dep) and builds the package with
# `dpkg-buildpackage -us -uc -b`. Leaves the package as FOLDER/tracinor.deb and the build's
# output in FOLDER/build.log; the root is not kept. Needs root and the Debian archive.
set -euo pipefail
release=$1
source=$(realpath "$2")
out=$3
rm -rf "$out"
mkdir -p "$out/tmp" "$out/source/tracinor"
out=$(realpath "$out")
fail() {
  echo "Build-Depends root: $*" >&2
  exit 1
}
command -v mmdebstrap >/dev/null || fail "mmdebstrap is not installed (scripts/setup.sh installs it)"

source "$(dirname "$0")/roots.sh"
copy_checkout "$source" "$out/source/tracinor"
release_sources "$release" "$out/tmp"

cat >"$out/tmp/build.sh" <<'SCRIPT'
set -euo pipefail
cd /src/tracinor
apt-get build-dep -y -q .
DEB_BUILD_OPTIONS=parallel=4 dpkg-buildpackage -us -uc -b
SCRIPT
TMPDIR=$out/tmp mmdebstrap --variant=minbase --mode=root --format=null \
  --aptopt='APT::Install-Recommends "false"' --include=build-essential,dpkg-dev \
  --customize-hook='mkdir -p "$1/src"' --customize-hook="sync-in '$out/source' /src" \
  --customize-hook="copy-in '$out/tmp/build.sh' /tmp" \
  --customize-hook='chroot "$1" bash /tmp/build.sh >'"'$out/build.log'"' 2>&1' \
  --customize-hook='cp "$1"/src/tracinor_*.deb '"'$out/tracinor.deb'" \
  "$release" /dev/null "${sources[@]}" >"$out/mmdebstrap.log" 2>&1 ||
  fail "the package could not be built: $(tail -n 20 "$out/build.log" "$out/mmdebstrap.log")"
[[ -s $out/tracinor.deb ]] || fail "no package"
rm -rf "$out/tmp" "$out/source"
