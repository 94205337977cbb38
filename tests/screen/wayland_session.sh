#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One session of the window program as a native Wayland client, for the Wayland tests:
#
#   wayland_session.sh PROGRAM FOLDER
#
# Starts a D-Bus session bus of its own, the Weston compositor, and PROGRAM in it from /, with
# QT_QPA_PLATFORM=wayland and no X display, Qt's accessibility on, WAYLAND_DEBUG=client (the
# protocol it speaks) and the claim's debug lines (QT_LOGGING_RULES); the pyatspi client
# atspi_actions.py then drives it through AT-SPI actions only (no key, no pointer): the link
# "Les déflexions", Copier and Oui. wl-paste reads the clipboard; the pointer (xdotool, through
# Weston's input) drags the window by "Quitter" in its left strip 100 pixels right and 50 down,
# then clicks "A propos"; and PROGRAM is started again on the same display with XDG_ACTIVATION_TOKEN set, as a launcher
# starts it.
#
# Weston runs on its X11 backend, in a window of 1024 x 768 at the top left of Xvfb's screen
# (1100 x 800, so that the pointer can enter it from outside), which only Weston sees: its
# headless backend has no seat, and without a seat a Wayland client has no clipboard and no
# keyboard. The backend's name and renderer option are read from `weston --help` (Weston 10 of
# Debian 12 says x11-backend.so and --use-pixman, Weston 14 of Debian 13 x11 and --renderer).
#
# FOLDER (emptied first) gets the program's messages and protocol (program.log), Weston's
# (weston.log), the client's (client.log), the clipboard as wl-paste wrote it (clipboard), and
# the records, one fact a line, its fields separated by tabs:
#
#   environment    NAME VALUE     the window's QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY, read
#                                 from its process ("<unset>" for one it lacks)
#   toplevel       TITLE          each title the window gave a toplevel surface of the compositor
#   copied         NAME           what the client did to copy, in order (from atspi_actions.py)
#   pointer        WHEN X Y       the point of the window under the point (512, 400) of the
#                                 compositor's screen, as the window was told it (wl_pointer), WHEN
#                                 "before" and "after" the drag
#   move           COUNT          the moves the window asked of the compositor (xdg_toplevel.move)
#   drag-titles    COUNT          the toplevels the window titled from the drag's press until it
#                                 was told of the pointer after it (a question it asked)
#   page-pixel     WHEN RRGGBB    the colour of the point (172, 44) of the window, table 1's title
#                                 label, "before" and "after" a click on "A propos" that follows
#                                 the drag
#   second-start   STATUS         the exit status of the second start
#   claim          MESSAGE        each debug line of the running window's claim
#   activation     yes|no         whether the compositor offers xdg_activation_v1
#   activate       TOKEN          each xdg_activation_v1.activate the running window asked
#   wait           WHAT           a wait that ran out (30 seconds)
#
# The exit status is not 0 only when the session could not run at all.
set -euo pipefail
program=$(realpath "$1")
out=$2
here=$(dirname "$(realpath "$0")")
limit=30
token=tracinor-session-token-42

fail() {
  echo "wayland session: $*" >&2
  exit 1
}

# The whole session runs on a session bus of its own, which ends with it, as does the
# accessibility bus started from it. The bus is started before any display is named, so that the
# accessibility bus is found through it, as on a Wayland desktop, and in a runtime folder of the
# session's own (short, as a socket's path must be), where the accessibility bus, Weston and the
# window's claim put their sockets, shared with no other session of the machine.
if [[ -z ${TRACINOR_WAYLAND_BUS:-} ]]; then
  command -v dbus-run-session >/dev/null ||
    fail "dbus-run-session is not installed (scripts/setup.sh installs dbus)"
  rm -rf "$out"
  mkdir -p "$out"
  unset DISPLAY WAYLAND_DISPLAY
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/tracinor-wayland.XXXXXX)
  export XDG_RUNTIME_DIR
  TRACINOR_WAYLAND_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
runtime=$XDG_RUNTIME_DIR
xvfb=
compositor=
window_program=
stop() {
  local process
  for process in "$window_program" "$compositor" "$xvfb"; do
    [[ -z $process ]] || kill "$process" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap stop EXIT

for tool in Xvfb xdotool import convert weston wl-paste; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed (scripts/setup.sh installs xvfb, xdotool, imagemagick, weston and wl-clipboard)"
done
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null ||
  fail "pyatspi is not installed (scripts/setup.sh installs python3-pyatspi and gir1.2-atspi-2.0)"
[[ -x /usr/libexec/at-spi-bus-launcher ]] ||
  fail "the accessibility bus is not installed (scripts/setup.sh installs at-spi2-core)"
[[ -x $program ]] || fail "the window program $program is not built"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  fail "Qt's Wayland platform is not installed (scripts/setup.sh installs qt6-wayland)"

records=$out/records
: >"$records"
record() {
  local IFS=$'\t'
  echo "$*" >>"$records"
}


# Waits until a command succeeds, up to the limit; records WHAT when it does not.
#   wait_until WHAT COMMAND [ARGUMENT...]
wait_until() {
  local what=$1 deadline=$((SECONDS + limit))
  shift
  until "$@"; do
    if ((SECONDS >= deadline)); then
      record wait "$what"
      return 1
    fi
    sleep 0.1
  done
}

source "$here/../support/virtual_display.sh"
start_virtual_display 1100x800x24

help=$(weston --help 2>&1 || true)
backend=x11
grep -q 'x11-backend\.so' <<<"$help" && backend=x11-backend.so
renderer=--use-pixman
grep -q -- '--renderer' <<<"$help" && renderer=--renderer=pixman
weston --backend="$backend" "$renderer" --no-config --socket=wayland-tracinor \
  --width=1024 --height=768 >"$out/weston.log" 2>&1 &
compositor=$!
export WAYLAND_DISPLAY=wayland-tracinor
wait_until "Weston's socket" test -S "$runtime/$WAYLAND_DISPLAY" ||
  fail "Weston did not start: $(cat "$out/weston.log")"
# From here on no program of the session sees the X display: only Weston draws on it and takes
# its input, which xdotool gives it.
x_display=$DISPLAY
unset DISPLAY
pointer() { DISPLAY=$x_display xdotool "$@"; }

(cd / && exec env QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  WAYLAND_DEBUG=client QT_LOGGING_RULES='tracinor.claim.debug=true' "$program") \
  2>"$out/program.log" &
window_program=$!

toplevel_titled() { grep -q 'xdg_toplevel[@#][0-9]*\.set_title(.*TRACINOR 1\.0' "$out/program.log"; }
wait_until "the window's toplevel" toplevel_titled ||
  { kill -0 "$window_program" 2>/dev/null || fail "the program ended: $(tail -n 20 "$out/program.log")"; }

environ=$(tr '\0' '\n' <"/proc/$window_program/environ")
for name in QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY; do
  value=$(sed -n "s/^$name=//p" <<<"$environ")
  grep -q "^$name=" <<<"$environ" || value='<unset>'
  record environment "$name" "$value"
done
sed -n 's/.*xdg_toplevel[@#][0-9]*\.set_title("\(.*\)")$/\1/p' "$out/program.log" |
  while IFS= read -r title; do record toplevel "$title"; done

timeout 300 "$python" "$here/atspi_actions.py" "$records" 2>"$out/client.log" ||
  fail "the AT-SPI client failed: $(cat "$out/client.log")"

# What the clipboard holds once the copy is made.
pasted() { timeout 5 wl-paste --no-newline >"$out/clipboard" 2>>"$out/wl-paste.log" && [[ -s $out/clipboard ]]; }
wait_until "the table on the clipboard" pasted || true

# The pointer's reports to the window (enter and motion), and the last one's point, rounded.
reports() { grep -cE 'wl_pointer[@#][0-9]+\.(enter|motion)\(' "$out/program.log" || true; }
last_point() {
  grep -E 'wl_pointer[@#][0-9]+\.(enter|motion)\(' "$out/program.log" | tail -n 1 |
    sed -E 's/.*, (-?[0-9.]+), (-?[0-9.]+)\)$/\1 \2/' | xargs printf '%.0f %.0f'
}
# Moves the pointer to the screen's point X Y and waits until the window is told; then `point`
# is where in the window it is.
point_at() {
  local before
  before=$(reports)
  pointer mousemove "$1" "$2"
  told() { (($(reports) > before)); }
  wait_until "the pointer at $1 $2" told && point=$(last_point)
}
# The colour of the point X Y of the window at (left, top) on the compositor's screen, as RRGGBB.
window_pixel() {
  DISPLAY=$x_display import -window root png:- 2>/dev/null |
    convert - -format "%[hex:p{$((left + $1)),$((top + $2))}]" info: 2>/dev/null | cut -c1-6
}
titles() { grep -cE 'xdg_toplevel[@#][0-9]+\.set_title\(' "$out/program.log" || true; }
asked_to_move() { grep -qE 'xdg_toplevel[@#][0-9]+\.move\(' "$out/program.log"; }
# Weston follows the pointer once it has entered its window.
pointer mousemove 1090 790
point=
point_at 511 400 || true
point_at 512 400 && record pointer before $point
if [[ -n $point ]]; then
  read -r px py <<<"$point"
  left=$((512 - px)) top=$((400 - py))
  titled=$(titles)
  point_at $((left + 72)) $((top + 412)) || true
  pointer mousedown 1
  point_at $((left + 92)) $((top + 412)) || true
  wait_until "the compositor's move" asked_to_move || true
  pointer mousemove $((left + 172)) $((top + 462)) sleep 0.3 mouseup 1
  point=
  point_at 511 400 || true
  point_at 512 400 && record pointer after $point
  record drag-titles $(($(titles) - titled))
  # Then a click on "A propos", where the window is now: the about page, white where table 1's
  # title is maroon.
  if [[ -n $point ]]; then
    read -r px py <<<"$point"
    left=$((512 - px)) top=$((400 - py))
    record page-pixel before "$(window_pixel 172 44)"
    pointer mousemove $((left + 67)) $((top + 348)) mousemove $((left + 72)) $((top + 348)) click 1
    about_shown() { [[ $(window_pixel 172 44) == FFFFFF ]]; }
    wait_until "the about page" about_shown || true
    record page-pixel after "$(window_pixel 172 44)"
  fi
fi
record move "$(grep -cE 'xdg_toplevel[@#][0-9]+\.move\(' "$out/program.log" || true)"

# The second start, given a token as a launcher gives it; the running window's claim reports it.
status=0
(cd / && exec env QT_QPA_PLATFORM=wayland XDG_ACTIVATION_TOKEN="$token" timeout 60 "$program") \
  2>"$out/second-start.log" || status=$?
record second-start "$status"
claimed() { grep -q '^tracinor\.claim: ' "$out/program.log"; }
wait_until "the claim's line" claimed || true
sed -n 's/^tracinor\.claim: //p' "$out/program.log" | while IFS= read -r line; do record claim "$line"; done
if grep -q 'wl_registry[@#][0-9]*\.global([0-9]*, "xdg_activation_v1"' "$out/program.log"; then
  record activation yes
else
  record activation no
fi
sed -n 's/.*xdg_activation_v1[@#][0-9]*\.activate("\([^"]*\)".*/\1/p' "$out/program.log" |
  while IFS= read -r activated; do record activate "$activated"; done
