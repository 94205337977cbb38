#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts an installed window program on a virtual screen and opens its help with F1:
#
#   installed_help.sh PROGRAM FOLDER
#
# Exits 0 when the help window shows its main topic's blue links within 30 seconds (the pages
# were found), and 1, saying what it saw, otherwise. The screen ends in FOLDER/help.png.
set -euo pipefail
program=$(realpath "$1")
out=$2
limit=30
rm -rf "$out"
mkdir -p "$out"
fail() {
  echo "installed help: $*" >&2
  exit 1
}

xvfb=
window_program=
trap stop_window_session EXIT

source "$(dirname "$0")/../support/virtual_display.sh"
start_virtual_display 1024x768x24
unset QT_QPA_PLATFORM

start_window_program "$program"
# Waits until COMMAND succeeds, up to the limit, or fails with WHAT.
wait_for() {
  local what=$1 deadline=$((SECONDS + limit))
  shift
  until "$@"; do
    window_program_alive || fail "the program ended: $(cat "$out/program.log")"
    ((SECONDS < deadline)) || fail "$what within $limit s"
    sleep 0.1
  done
}
main_shown() { window=$(window_named 'TRACINOR 1.0') && [[ -n $window ]]; }
wait_for "no window" main_shown
focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$window" ]]; }
wait_for "the window was not activated" focused

xdotool key F1
help_shown() { help=$(window_named 'Aide de TRACINOR') && [[ -n $help ]]; }
wait_for "no help window after F1" help_shown
blue_links() {
  import -window root "$out/help.png" 2>/dev/null &&
    [[ $(convert "$out/help.png" -fuzz 16% -fill black +opaque '#0000FF' -fill white \
      -opaque '#0000FF' -format '%[fx:maxima]' info: 2>/dev/null) == 1 ]]
}
wait_for "the help window showed no links of its main topic" blue_links
