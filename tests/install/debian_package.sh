#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package of a checkout, as dpkg-buildpackage builds it:
#
#   debian_package.sh SOURCE FOLDER [UMASK [now]]
#
# Copies the checkout's files (those git tracks or would track: no build folder) into
# FOLDER/tracinor, with their dates (or dated now, with "now"), builds the package there with `dpkg-buildpackage -us -uc -b` under UMASK
# (022 by default), SOURCE_DATE_EPOCH the time of the checkout's last commit, and leaves it as
# FOLDER/tracinor.deb, with the build's output in FOLDER/build.log.
set -euo pipefail
source=$(realpath "$1")
out=$2
mask=${3:-022}
dates=${4:-kept}
rm -rf "$out"
mkdir -p "$out/tracinor"
out=$(realpath "$out")
fail() {
  echo "debian package: $*" >&2
  exit 1
}
command -v dpkg-buildpackage >/dev/null || fail "dpkg-buildpackage is not installed (scripts/setup.sh installs dpkg-dev and debhelper)"
if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    (cd "$source" && tar --null --ignore-failed-read -T - -cf -) | tar -C "$out/tracinor" -xf -
  SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
else
  (cd "$source" && tar --exclude='./build-*' -cf - .) | tar -C "$out/tracinor" -xf -
fi
[[ $dates != now ]] || find "$out/tracinor" -exec touch --no-dereference {} +
(
  cd "$out/tracinor"
  umask "$mask"
  DEB_BUILD_OPTIONS="parallel=4 ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b
) >"$out/build.log" 2>&1 || fail "dpkg-buildpackage failed: $(tail -n 20 "$out/build.log")"
packages=("$out"/tracinor_*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || fail "no single package: ${packages[*]}"
mv "${packages[0]}" "$out/tracinor.deb"
