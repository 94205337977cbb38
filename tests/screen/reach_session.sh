#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two sessions of the window program at a scale factor that makes it larger than the screen,
# reached through AT-SPI and xdotool, for the screen tests:
#
#   reach_session.sh PROGRAM FOLDER SCREEN SCALE
#
# Runs the client reach_client.py twice, from the keyboard alone into FOLDER/keyboard and with the
# pointer alone into FOLDER/pointer (each gets the client's records and screenshots,
# reach_client.py says which, and the program's and the client's messages). Each runs on a D-Bus
# session bus of its own, with Xvfb with one screen of SCREEN (e.g. 1024x768x24) and PROGRAM on it
# from /, started with QT_SCALE_FACTOR=SCALE and Qt's accessibility on. FOLDER is emptied first.
# The exit status is not 0 only when a session could not run at all.
set -euo pipefail
program=$(realpath "$1")
out=$2
screen=$3
scale=$4
here=$(dirname "$(realpath "$0")")
limit=30

fail() {
  echo "reach session: $*" >&2
  exit 1
}

if [[ -z ${TRACINOR_REACH_WAY:-} ]]; then
  command -v dbus-run-session >/dev/null ||
    fail "dbus-run-session is not installed (scripts/setup.sh installs dbus)"
  rm -rf "$out"
  for way in keyboard pointer; do
    # A runtime folder of the session's own, set before the bus starts so that the accessibility
    # bus it starts puts its socket there, not in a folder another session shares.
    mkdir -p "$out/$way"
    mkdir -m 700 "$out/$way/runtime"
    XDG_RUNTIME_DIR=$out/$way/runtime TRACINOR_REACH_WAY=$way \
      dbus-run-session -- bash "$0" "$program" "$out/$way" "$screen" "$scale"
  done
  exit 0
fi
way=$TRACINOR_REACH_WAY

for tool in Xvfb xdotool xprop import; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed (scripts/setup.sh installs xvfb, xdotool, x11-utils and imagemagick)"
done
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null ||
  fail "pyatspi is not installed (scripts/setup.sh installs python3-pyatspi and gir1.2-atspi-2.0)"
[[ -x $program ]] || fail "the window program $program is not built"

xvfb=
window_program=
trap stop_window_session EXIT

source "$here/../support/virtual_display.sh"
start_virtual_display "$screen"

unset QT_QPA_PLATFORM # the window tests' offscreen platform is not this one
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_SCALE_FACTOR=$scale
start_window_program "$program"
wait_for_main_window
# The keys go to the window once it has the keyboard.
deadline=$((SECONDS + limit))
until [[ $(xdotool getwindowfocus 2>/dev/null) == "$window" ]]; do
  ((SECONDS < deadline)) || break
  sleep 0.1
done
timeout 300 "$python" "$here/reach_client.py" "$out/records" "$out" "$way" "$scale" \
  2>"$out/client.log" || fail "the AT-SPI client failed: $(cat "$out/client.log")"
