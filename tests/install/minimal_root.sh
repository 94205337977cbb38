#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package on a minimal system of this machine's release (Debian 12 or Debian 13):
#
#   minimal_root.sh PACKAGE FOLDER
#
# Makes a minimal root (mmdebstrap --variant=minbase of this machine's release, from its Debian
# sources) and installs PACKAGE there with apt, without recommended packages, and xvfb, the
# only other package, to show the window. In that root it then leaves in FOLDER:
#   pages/          the window's pages and its quit question (window_pages.sh), awaited until
#                   they match FOLDER/here/,
#                   the same pages of the package's program run on this machine
#   version         what `tracinor --version` and `tracinor-export --version` print
#   no-display      the standard error and the exit status of `tracinor` without a display
#   saves/          what `tracinor-export --all` saves there
#   removed         the package's files left once apt has removed it (none)
# The root lies in FOLDER while it is made and is removed afterwards. Needs root and the Debian
# archive.
set -euo pipefail
package=$(realpath "$1")
out=$2
here=$(realpath "$(dirname "$0")")
rm -rf "$out"
mkdir -p "$out/tmp"
out=$(realpath "$out")
fail() {
  echo "minimal root: $*" >&2
  exit 1
}
command -v mmdebstrap >/dev/null || fail "mmdebstrap is not installed (scripts/setup.sh installs it)"

# The package's program run here, from its files: the pages to match.
mkdir -p "$out/extracted"
dpkg-deb -x "$package" "$out/extracted"
bash "$here/window_pages.sh" "$out/here" "$out/extracted/usr/bin/tracinor" ||
  fail "the window did not show here"

release=$(. /etc/os-release && echo "$VERSION_CODENAME")
sources=()
for file in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
  [[ -s $file ]] && sources=("$file") && break
done
# Run in the root, with /proc, /sys and /dev mounted by mmdebstrap, as its last step.
cat >"$out/in-root.sh" <<SCRIPT
set -euo pipefail
root=\$1
chroot "\$root" sh -c '/usr/bin/tracinor --version; /usr/bin/tracinor-export --version' >"$out/version"
status=0
chroot "\$root" env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tracinor 2>"$out/no-display" || status=\$?
echo "exit \$status" >>"$out/no-display"
mkdir -p "\$root/tmp/saves"
chroot "\$root" sh -c 'cd /tmp/saves && /usr/bin/tracinor-export --all out' >/dev/null
cp -r "\$root/tmp/saves/out" "$out/saves"
bash "$here/window_pages.sh" "$out/pages" /usr/bin/tracinor "\$root" "$out/here"
# Removed with apt: none of the package's files is left.
chroot "\$root" sh -c 'dpkg -L tracinor >/tmp/tracinor.files && apt-get remove -y -q tracinor >/dev/null &&
  while read -r file; do [ ! -f "\$file" ] || echo "\$file"; done </tmp/tracinor.files' >"$out/removed"
SCRIPT
TMPDIR=$out/tmp mmdebstrap --variant=minbase --mode=root --format=null \
  --aptopt='APT::Install-Recommends "false"' --include=xvfb \
  --customize-hook="copy-in '$package' /tmp" \
  --customize-hook='chroot "$1" apt-get install -y -q /tmp/'"$(basename "$package")" \
  --customize-hook="bash '$out/in-root.sh' \"\$1\"" \
  "$release" /dev/null "${sources[@]}" >"$out/mmdebstrap.log" 2>&1 ||
  fail "the root could not be made: $(tail -n 20 "$out/mmdebstrap.log")"
rm -rf "$out/tmp" "$out/extracted"
