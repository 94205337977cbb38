#!/usr/bin/env bash
# Installs every Debian package that building Tracinor, its tests and the readers the tests use
# need. Safe to run again: it installs only what is missing. Needs root or sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang-format
  # platform layer: fonts, pictures
  fontconfig libfontconfig-dev libfreetype-dev libjpeg62-turbo-dev zlib1g-dev fonts-liberation2 fonts-dejavu-core fonts-urw-base35
  # the window
  qt6-base-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3 locales
  # readers and tools the tests compare with
  qpdf poppler-utils ghostscript ncompress libxml2-utils libreoffice-calc libreoffice-writer chromium
  # the window and printing under test: a virtual display and a PDF printer queue
  xvfb xauth xdotool imagemagick x11-utils openbox cups cups-client printer-driver-cups-pdf
  # French texts of the dialogs Qt supplies (file dialog buttons)
  qt6-translations-l10n
)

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
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  as_root sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi
