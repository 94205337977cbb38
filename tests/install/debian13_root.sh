#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package built, installed and run on a minimal Debian 13 system:
#
#   debian13_root.sh SOURCE FOLDER [EXPECTED]
#
# Makes a minimal root (mmdebstrap --variant=minbase trixie, from this machine's Debian sources
# with the suite names of Debian 13) holding only build-essential and dpkg-dev, copies the
# checkout SOURCE (the files git tracks or would track) into it, installs the package's
# Build-Depends there (apt-get build-dep) and builds the package with
# `dpkg-buildpackage -us -uc -b`. It then installs the package with apt, without recommended
# packages, and the tools of the tests below, and leaves in FOLDER:
#   root/           the root, for the tests that run in it (in_root.sh)
#   tracinor.deb    the package built there, build.log the build's output
#   version         what `tracinor --version` and `tracinor-export --version` print
#   no-display      the standard error and the exit status of `tracinor` without a display
#   saves/          what `tracinor-export --all` saves there
#   pages/          the window's pages and its quit question (window_pages.sh), awaited until
#                   they match EXPECTED (a folder of the same pages) when it is given
#   lintian         what lintian --pedantic says of the package
#   appstream       what appstreamcli validate says of the installed metadata, and its status
#   appstream-homepage  the same of the metadata made with a homepage
#   desktop         what desktop-file-validate says of the installed desktop entry
#   removed         the package's files left once apt has removed it (none)
# and builds the tests preset in root/src/tracinor (its fast tests are run by the caller).
# Needs root and the Debian archive.
set -euo pipefail
source=$(realpath "$1")
out=$2
expected=${3:-}
[[ -z $expected ]] || expected=$(realpath "$expected")
here=$(realpath "$(dirname "$0")")
rm -rf --one-file-system "$out"
mkdir -p "$out/tmp" "$out/source/tracinor"
out=$(realpath "$out")
fail() {
  echo "Debian 13 root: $*" >&2
  exit 1
}
command -v mmdebstrap >/dev/null || fail "mmdebstrap is not installed (scripts/setup.sh installs it)"

source "$here/roots.sh"
copy_checkout "$source" "$out/source/tracinor"
release_sources trixie "$out/tmp"

# The tools of the checks and of the fast tests, installed once the package is built.
tools=(xvfb lintian appstream desktop-file-utils
  googletest libgtest-dev libgmock-dev locales fonts-urw-base35 acl attr qt6-translations-l10n)

# Run in the root, with /proc, /sys and /dev mounted by mmdebstrap, as its last steps.
cat >"$out/tmp/build.sh" <<'SCRIPT'
set -euo pipefail
cd /src/tracinor
apt-get build-dep -y -q .
DEB_BUILD_OPTIONS=parallel=4 dpkg-buildpackage -us -uc -b
SCRIPT
cat >"$out/tmp/checks.sh" <<SCRIPT
set -euo pipefail
root=\$1
cp "\$root"/src/tracinor_*.deb "$out/tracinor.deb"
chroot "\$root" sh -c 'apt-get install -y -q /src/tracinor_*.deb'
chroot "\$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q ${tools[*]}
sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' "\$root/etc/locale.gen"
echo "ps_AF.UTF-8 UTF-8" >>"\$root/etc/locale.gen"
chroot "\$root" locale-gen
chroot "\$root" sh -c '/usr/bin/tracinor --version; /usr/bin/tracinor-export --version' >"$out/version"
status=0
chroot "\$root" env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tracinor 2>"$out/no-display" || status=\$?
echo "exit \$status" >>"$out/no-display"
mkdir -p "\$root/tmp/saves"
chroot "\$root" sh -c 'cd /tmp/saves && /usr/bin/tracinor-export --all out' >/dev/null
cp -r "\$root/tmp/saves/out" "$out/saves"
chroot "\$root" sh -c 'lintian --pedantic /src/tracinor_*.deb 2>&1' >"$out/lintian" || true
status=0
chroot "\$root" appstreamcli validate --no-net /usr/share/metainfo/fr.tracinor.Tracinor.metainfo.xml \
  >"$out/appstream" 2>&1 || status=\$?
echo "exit \$status" >>"$out/appstream"
chroot "\$root" sh -c 'cd /src/tracinor/resources/desktop && cmake -DINPUT=fr.tracinor.Tracinor.metainfo.xml.in \\
  -DOUTPUT=/tmp/fr.tracinor.Tracinor.metainfo.xml -DHOMEPAGE=https://tracinor.test/ -P Metainfo.cmake'
status=0
chroot "\$root" appstreamcli validate --no-net /tmp/fr.tracinor.Tracinor.metainfo.xml \
  >"$out/appstream-homepage" 2>&1 || status=\$?
echo "exit \$status" >>"$out/appstream-homepage"
chroot "\$root" desktop-file-validate /usr/share/applications/fr.tracinor.Tracinor.desktop \
  >"$out/desktop" 2>&1 || echo "exit \$?" >>"$out/desktop"
bash "$here/window_pages.sh" "$out/pages" /usr/bin/tracinor "\$root" $expected
# Removed with apt: none of the package's files is left.
chroot "\$root" sh -c 'dpkg -L tracinor >/tmp/tracinor.files && apt-get remove -y -q tracinor >/dev/null &&
  while read -r file; do [ ! -f "\$file" ] || echo "\$file"; done </tmp/tracinor.files' >"$out/removed"
chroot "\$root" sh -c 'cd /src/tracinor && cmake --preset tests && cmake --build --preset tests -j 4'
SCRIPT
TMPDIR=$out/tmp mmdebstrap --variant=minbase --mode=root --format=directory \
  --aptopt='APT::Install-Recommends "false"' --include=build-essential,dpkg-dev \
  --customize-hook='mkdir -p "$1/src"' --customize-hook="sync-in '$out/source' /src" \
  --customize-hook="copy-in '$out/tmp/build.sh' /tmp" \
  --customize-hook='chroot "$1" bash /tmp/build.sh >'"'$out/build.log'"' 2>&1' \
  --customize-hook="bash '$out/tmp/checks.sh' \"\$1\"" \
  trixie "$out/root" "${sources[@]}" >"$out/mmdebstrap.log" 2>&1 ||
  fail "the root could not be made: $(tail -n 20 "$out/build.log" "$out/mmdebstrap.log")"
rm -rf "$out/tmp" "$out/source"
