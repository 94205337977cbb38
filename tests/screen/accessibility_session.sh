#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One session of the window program heard through AT-SPI, as a screen reader hears it, for the
# accessibility tests:
#
#   accessibility_session.sh PROGRAM FOLDER
#
# Starts a D-Bus session bus of its own (dbus-run-session; the accessibility bus and its registry
# are started from it on demand), Xvfb (1024 x 768, 24 bits, on a display number it finds free)
# and PROGRAM on it from /, with Qt's accessibility on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), then
# runs the pyatspi client atspi_client.py, which drives the window with xdotool and writes what it
# heard to FOLDER/records (its lines are described there). FOLDER (emptied first) also gets the
# program's and the client's messages, and "waits" for a wait of this script that ran out. The
# exit status is not 0 only when the session could not run at all.
set -euo pipefail
program=$(realpath "$1")
out=$2
here=$(dirname "$(realpath "$0")")
limit=30

fail() {
  echo "accessibility session: $*" >&2
  exit 1
}

# The whole session runs on a session bus of its own, which ends with it (and with the bus, the
# accessibility bus and registry started from it).
if [[ -z ${TRACINOR_ACCESSIBILITY_BUS:-} ]]; then
  command -v dbus-run-session >/dev/null ||
    fail "dbus-run-session is not installed (scripts/setup.sh installs dbus)"
  rm -rf "$out"
  mkdir -p "$out"
  # A runtime folder of the session's own, not shared with another session of the machine. It is
  # set before the bus starts: the accessibility bus the session bus starts puts its socket there.
  mkdir -m 700 "$out/runtime"
  XDG_RUNTIME_DIR=$out/runtime TRACINOR_ACCESSIBILITY_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed (scripts/setup.sh installs xvfb, xdotool and x11-utils)"
done
# Debian's Python, where python3-pyatspi is (another python3 on the path may lack it).
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null ||
  fail "pyatspi is not installed (scripts/setup.sh installs python3-pyatspi and gir1.2-atspi-2.0)"
[[ -x /usr/libexec/at-spi-bus-launcher ]] ||
  fail "the accessibility bus is not installed (scripts/setup.sh installs at-spi2-core)"
[[ -x $program ]] || fail "the window program $program is not built"

export XDG_RUNTIME_DIR

xvfb=
window_program=
trap stop_window_session EXIT

source "$here/../support/virtual_display.sh"
start_virtual_display 1024x768x24

unset QT_QPA_PLATFORM # the window tests' offscreen platform is not this one
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_window_program "$program"
wait_for_main_window
# The keys go to the window once it has the keyboard.
deadline=$((SECONDS + limit))
until [[ $(xdotool getwindowfocus 2>/dev/null) == "$window" ]]; do
  if ((SECONDS >= deadline)); then
    echo "the window's activation: not within $limit s" >>"$out/waits"
    break
  fi
  sleep 0.1
done

timeout 300 "$python" "$here/atspi_client.py" "$out/records" 2>"$out/client.log" ||
  fail "the AT-SPI client failed: $(cat "$out/client.log")"
