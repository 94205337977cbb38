#!/usr/bin/env bash
# Installs the Debian packages Tracinor needs. Safe to run again: it installs only what is
# missing. Needs root or sudo.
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
  clang-format                                 # the sources' format
  fontconfig libfontconfig-dev libfreetype-dev # font lookup and metrics
  libjpeg62-turbo-dev                          # the JPEG pictures
  zlib1g-dev                                   # the PNG pictures draw_pictures writes
  fonts-liberation2 fonts-dejavu-core          # the faces the layout measures with
  qt6-base-dev                                 # the window
  qt6-translations-l10n                        # French texts of Qt's own dialogs
  cups-client                                  # printing on the system's printer
)

# The tests and benchmarks.
test_packages=(
  googletest libgtest-dev libgmock-dev # the tests
  libbenchmark-dev                     # the benchmarks
  clang libclang-rt-14-dev             # the fuzz targets: clang, libFuzzer, sanitizer runtimes
  python3                              # its csv module reads the CSV files back
  locales                              # French regional settings
  fonts-urw-base35                     # a Type 1 face, which the font layer refuses
  qpdf poppler-utils ghostscript       # PDF readers
  ncompress                            # compress, the LZW benchmark's yardstick
  hyperfine                            # times the benchmarks that are whole processes
  libxml2-utils                        # xmllint
  libreoffice-calc libreoffice-writer  # Excel, RTF and Word readers
  gnumeric python3-xlrd                # two more Excel readers: ssconvert and xlrd
  chromium                             # the HTML reader
  xvfb xauth xdotool imagemagick       # the window on a virtual display
  x11-utils openbox                    # xprop, xwininfo; a window manager for the screen tests
  cups printer-driver-cups-pdf         # a print queue that prints to PDF
  desktop-file-utils                   # desktop-file-validate
  appstream                            # appstreamcli validate
  groff-base                           # the manual pages checked with groff
  dpkg-dev file                        # the Debian package: dpkg-shlibdeps, dpkg-deb
  bash-completion                      # the completion loader
)

packages=("${run_packages[@]}")
if [ "$purpose" = test ]; then packages+=("${test_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# French regional settings for the tests that read them from the environment.
if [ "$purpose" = test ] && ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  as_root sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi
