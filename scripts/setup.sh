#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Tracinor needs, on Debian 12 or Debian 13. Safe to run again: it
# installs only what is missing. Needs root or sudo.
#
#   setup.sh run     what building Tracinor and running the window and tracinor-export need
#   setup.sh test    that, and the readers, tools and servers of the tests and benchmarks
#
# Without an argument it does what `test` does.
set -euo pipefail

purpose=${1:-test}
case $purpose in
  run | test) ;;
  *)
    echo "setup: unknown purpose '$purpose' (run or test)" >&2
    exit 2
    ;;
esac

# Building and running.
run_packages=(
  build-essential cmake ninja-build pkg-config # the build
  fontconfig libfontconfig-dev libfreetype-dev # font lookup and metrics
  libjpeg62-turbo-dev                          # the JPEG pictures
  zlib1g-dev                                   # the PNG pictures draw_pictures writes
  libxlsxwriter-dev                            # the .xlsx workbooks
  libminizip-dev                               # Debian 13's libxlsxwriter is built on it
  fonts-liberation2 fonts-dejavu-core          # the faces the layout measures with
  qt6-base-dev                                 # the window
  qt6-translations-l10n                        # French texts of Qt's own dialogs
  libacl1-dev                                  # a replaced file keeps its ACL (libacl)
  libcups2-dev                                 # the window asks CUPS whether a queue takes jobs
)

# The tests and benchmarks.
test_packages=(
  googletest libgtest-dev libgmock-dev # the tests
  libbenchmark-dev                     # the benchmarks
  clang-format                         # the sources' format
  clang                                # the fuzz targets; libclang-rt-N-dev below
  python3                              # its csv module reads the CSV files back
  locales                              # French regional settings
  fonts-urw-base35                     # a Type 1 face, which the font layer refuses
  qpdf poppler-utils ghostscript       # PDF readers
  ncompress                            # compress, the LZW benchmark's yardstick
  hyperfine                            # times the benchmarks that are whole processes
  libxml2-utils                        # xmllint
  libreoffice-calc libreoffice-writer  # Excel, RTF and Word readers
  gnumeric python3-xlrd                # two more Excel readers: ssconvert and xlrd
  python3-openpyxl                     # a reader of the .xlsx workbooks and their set-up
  python3-uno                          # Calc driven from Python: a workbook's sort and AutoFilter
  unrtf pandoc                         # two more RTF readers, strict about 7-bit text
  chromium                             # the HTML reader
  xvfb xauth xdotool imagemagick       # the window on a virtual display
  x11-utils openbox                    # xprop, xwininfo; a window manager for the screen tests
  cups printer-driver-cups-pdf         # a print queue that prints to PDF
  cups-client                          # lpadmin and lpstat, which set up and watch that queue
  desktop-file-utils                   # desktop-file-validate
  appstream                            # appstreamcli validate
  groff-base                           # the manual pages checked with groff
  dpkg-dev debhelper                   # the Debian package: dpkg-buildpackage, dh, dpkg-deb
  lintian                              # the package checked as Debian checks it
  devscripts                           # hardening-check, which reads the programs' hardening
  mmdebstrap                           # the minimal Debian 12 and 13 roots of the package tests
  bash-completion                      # the completion loader
  acl attr                             # setfacl, getfacl, setfattr, getfattr: ACLs and xattrs kept
  # A screen reader's view of the window: the AT-SPI bus and registry, the pyatspi client the
  # accessibility tests listen with (Orca's library), and a session bus of each test's own.
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus dbus-x11
  # The window as a native client of a Wayland compositor: Weston, Qt's Wayland platform, and
  # wl-paste, which reads the clipboard there.
  weston qt6-wayland wl-clipboard
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
# Without root and without sudo, says in one line what root is to run, and stops.
need_root() {
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
    echo "setup: $1 needs root and there is no sudo; as root, run: $2" >&2
    exit 1
  fi
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# The package lists, read once when a name is to be looked up and none are there (a fresh
# system's apt has none).
lists_read=no
read_lists() {
  [ "$lists_read" = no ] || return 0
  need_root "reading the package lists" "apt-get update"
  as_root apt-get update -qq
  lists_read=yes
}

# The version of the compiler package PACKAGE stands for on this release: "clang" depends on
# "clang-14" on Debian 12 and on "clang-19" on Debian 13. Read from the installed package, else
# from the package lists.
depended_version() {
  local depends
  if installed "$1"; then
    depends=$(dpkg-query -W -f='${Depends}' "$1")
  else
    depends=$(apt-cache depends "$1" | sed -n 's/^ *Depends: //p' | tr '\n' ,)
  fi
  sed -n "s/^\(.*, *\)\?$1-\([0-9][0-9]*\)\b.*/\2/p" <<<"$depends"
}

packages=("${run_packages[@]}")
if [ "$purpose" = test ]; then
  packages+=("${test_packages[@]}")
  # libFuzzer and the sanitizer runtimes, whose package is named after the release's clang.
  installed clang || apt-cache show clang >/dev/null 2>&1 || read_lists
  clang=$(depended_version clang)
  [ -n "$clang" ] || {
    echo "setup: the version of clang this release has was not found (apt-cache depends clang)" >&2
    exit 1
  }
  packages+=("libclang-rt-$clang-dev")
fi

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  need_root "installing ${missing[*]}" \
    "apt-get update && apt-get install --no-install-recommends ${missing[*]}"
  echo "setup: installing ${missing[*]}"
  read_lists
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# French regional settings for the tests that read them from the environment, and Pashto ones,
# whose decimal separator (U+066B) and date letters Windows-1252 lacks, for the saves' fallback.
if [ "$purpose" = test ]; then
  generate=no
  for name in fr_FR ps_AF; do
    locale -a 2>/dev/null | grep -qi "^$name\.utf-\?8\$" && continue
    need_root "the $name locale" "$(realpath "$0") test"
    as_root sed -i "s/^# *\($name.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$name.UTF-8 UTF-8" /etc/locale.gen || echo "$name.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    generate=yes
  done
  if [ "$generate" = yes ]; then as_root locale-gen >/dev/null; fi
fi
