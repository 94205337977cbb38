# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that build the package in a minimal Debian root.
#
#   copy_checkout SOURCE FOLDER
#
# Copies the checkout SOURCE's files, those git tracks and the new ones it does not ignore, as
# they are in the working tree, into FOLDER.
copy_checkout() {
  git -C "$1" ls-files -z --cached --others --exclude-standard |
    (cd "$1" && tar --null --ignore-failed-read -T - -cf -) | tar -C "$2" -xf -
}

#   release_sources RELEASE FOLDER
#
# Sets `sources` to this machine's Debian sources with their suites named for RELEASE (their
# -updates and -security suites too), written into FOLDER.
release_sources() {
  local machine file
  machine=$(. /etc/os-release && echo "$VERSION_CODENAME")
  sources=()
  for file in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
    if [[ -s $file ]]; then
      sources=("$2/$(basename "$file")")
      sed "s/\\b$machine\\b/$1/g" "$file" >"${sources[0]}"
      return
    fi
  done
}
