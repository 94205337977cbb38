#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One session of the window program on a virtual screen, walked through as a user would, for the
# screen tests:
#
#   screen_session.sh PROGRAM FOLDER [plain|openbox|scaled]
#
# Starts Xvfb (1024 x 768, 24 bits, on a display number it finds free) and PROGRAM on it from /,
# so that the program must find its help and pictures on its own, and leaves in FOLDER (emptied
# first) what the session's kind shows. The plain session (the default) runs without a window
# manager and leaves:
#
#   geometry          "X Y WIDTH HEIGHT" of the window as it appeared
#   start.png         the screen as started
#   hover.png         the pointer resting on "Copier"
#   indices.png       after a click on "Les indices" of the index page and a move away
#   dictionnaire.png  after a click on "Dictionnaire" in the sidebar, a move away, and a pass
#                     over "A propos" and away again
#   dragged           the window's geometry after a drag to 5 pixels from the screen's left edge
#   click1px.png      after a click on "Index", then a press on "Dictionnaire", a move by one
#   click1px          pixel, a release and a move away; and the window's geometry then
#   question          the _NET_WM_NAME of the quit question that a click on "Quitter" showed
#   refocused         "focused" once Escape has answered it and the window has the keyboard again
#   rehover.png       the pointer then resting on "Copier"
#   ctrl-q            the _NET_WM_NAME of the question that Ctrl+Q showed
#   help, help.png    the geometry of the help window that F1 opened, and the screen
#   noprinter         after "Imprimer" and Oui, with the program's CUPS client pointed at a
#   noprinter.png     scheduler that has no queue: the window's and the message's geometries
#                     ("X Y WIDTH HEIGHT" each, one a line) and the screen with the message
#   waits             a line for each step whose awaited picture did not come in time
#
# The openbox session runs the openbox window manager, with a runtime folder of its own, and
# leaves geometry, start.png, then
#   keyboard.png      after Down four times and Enter from start
#   save-dialog       "X Y" of the save dialog's frame (Enregistrer on the dictionary page)
#   save-dialog-name  its _NET_WM_NAME
#   close-question    the _NET_WM_NAME of the question that Alt+F4 on the window showed
#   covered.png       once another program's window (xev) covers the window and is active
#   second-start      the exit status of PROGRAM started again on the same display
#   raised.png        the screen then
#   second-focus      "focused" once the window has the keyboard again
#   second-windows    the number of visible windows named "TRACINOR 1.0" then
#   stale             "left" when the socket of the first run is left after it is killed (SIGKILL)
#   restarted         "X Y WIDTH HEIGHT" of the window that a start opens then
#   other-display     "X Y WIDTH HEIGHT" of the window that a start on a second display (without
#                     a window manager, named by -display) opens while the first keeps its own
#   first-display     the number of visible windows named "TRACINOR 1.0" on the first display then
# The scaled session runs PROGRAM with QT_SCALE_FACTOR=2 on a 1280 x 1024 screen and leaves
# geometry, start.png and dragged (after a drag of the left strip down and to the right).
# The large session runs PROGRAM with QT_SCALE_FACTOR=2 on a 1700 x 1300 screen, which holds the
# window, and leaves geometry, start.png, then apropos.png after a click on "A propos".
#
# The steps come in this order so that each screenshot shows its own step's result whatever the
# steps before it left. Each step waits (up to 30 seconds) until the screen shows that the window
# has taken its events before the session goes on; a wait that runs out is noted and the session
# goes on, so that the tests say what the screen showed. The exit status is not 0 only when the
# session could not run at all.
set -euo pipefail
program=$(realpath "$1")
out=$2
kind=${3:-plain}
limit=30
screen=1024x768x24
case $kind in
plain | openbox) ;;
scaled) screen=1280x1024x24 ;;
large) screen=1700x1300x24 ;;
*)
  echo "screen session: unknown kind $kind" >&2
  exit 1
  ;;
esac

rm -rf "$out"
mkdir -p "$out"
fail() {
  echo "screen session: $*" >&2
  exit 1
}
for tool in Xvfb xdotool import convert xprop xwininfo $([[ $kind != openbox ]] || echo openbox); do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed (scripts/setup.sh installs xvfb, xdotool, imagemagick, x11-utils and openbox)"
done
[[ -x $program ]] || fail "the window program $program is not built"

xvfb=
window_program=
print_server=
window_manager=
cover_program=
other_program=
other_xvfb=
runtime=
stop() {
  local process
  for process in "$window_program" "$window_manager" "$cover_program" "$other_program" \
    "$other_xvfb" "$xvfb"; do
    [[ -z $process ]] || kill "$process" 2>/dev/null || true
  done
  [[ -z $runtime ]] || rm -rf "$runtime"
  [[ -z $print_server ]] || bash "$(dirname "$0")/../support/empty_print_server.sh" stop "$print_server"
  wait 2>/dev/null || true
}
trap stop EXIT

# The program's print server: one with no print queue, so that no printer is installed.
print_server=$out/cups
cups_server=$(bash "$(dirname "$0")/../support/empty_print_server.sh" start "$print_server") ||
  fail "no print server without queues"

source "$(dirname "$0")/../support/virtual_display.sh"
start_virtual_display "$screen"

if [[ $kind == openbox ]]; then
  # The window manager has taken the screen once it names itself on the root window. Under a
  # loaded machine its first connection can fail; it is started again until the time runs out.
  deadline=$((SECONDS + limit))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if [[ -z $window_manager ]] || ! kill -0 "$window_manager" 2>/dev/null; then
      [[ -z $window_manager ]] || cat "$out/openbox.log" >>"$out/openbox-failed.log"
      ((SECONDS < deadline)) || fail "openbox did not start: $(cat "$out/openbox.log")"
      openbox --sm-disable >"$out/openbox.log" 2>&1 &
      window_manager=$!
    fi
    ((SECONDS < deadline)) || fail "openbox did not take the screen within $limit s"
    sleep 0.1
  done
fi

unset QT_QPA_PLATFORM # the window tests' offscreen platform is not this one
[[ $kind != scaled && $kind != large ]] || export QT_SCALE_FACTOR=2
if [[ $kind == openbox ]]; then
  # The claims of the displays in a folder of the session's own (short, as a socket's path must be).
  runtime=$(mktemp -d /tmp/tracinor-session.XXXXXX)
  export XDG_RUNTIME_DIR=$runtime
fi
start_window_program env CUPS_SERVER="$cups_server" "$program"
# The first visible window of a title, or nothing.
wait_for_main_window
echo "$X $Y $WIDTH $HEIGHT" >"$out/geometry"

# Waits until a command succeeds, up to the limit; notes WHAT when it does not.
#   wait_until WHAT COMMAND [ARGUMENT...]
wait_until() {
  local what=$1 deadline=$((SECONDS + limit))
  shift
  until "$@"; do
    if ((SECONDS >= deadline)); then
      echo "$what: not within $limit s" >>"$out/waits"
      return 0
    fi
    sleep 0.1
  done
}

# Takes the screenshot NAME until CHECK holds for it, up to the limit.
#   shoot_when NAME WHAT CHECK [ARGUMENT...]    (CHECK is run as CHECK NAME ARGUMENT...)
shoot_when() {
  local name=$1 what=$2
  shift 2
  wait_until "$name: $what" shoot_and_check "$name" "$@"
}
shoot_and_check() {
  local name=$1 check=$2
  shift 2
  import -window root "$out/$name" 2>/dev/null && "$check" "$name" "$@"
}

# The colour of a screenshot's pixel at window coordinates (the window's own pixels, times the
# scale factor on the screen), as RRGGBB.
scale=1
[[ $kind != scaled && $kind != large ]] || scale=2
pixel() {
  convert "$out/$1" -format "%[hex:p{$((X + $2 * scale)),$((Y + $3 * scale))}]" info: 2>/dev/null
}

# Whether two RRGGBB colours are within 40 of each other in each component.
near() {
  local i d
  [[ $1 =~ ^[0-9A-Fa-f]{6} && $2 =~ ^[0-9A-Fa-f]{6} ]] || return 1
  for i in 0 2 4; do
    d=$((16#${1:i:2} - 16#${2:i:2}))
    ((d > -40 && d < 40)) || return 1
  done
}

# Whether the screenshot NAME shows each colour at its window coordinates.
#   shows NAME X Y RRGGBB [X Y RRGGBB...]
shows() {
  local name=$1
  shift
  while (($#)); do
    near "$(pixel "$name" "$1" "$2")" "$3" || return 1
    shift 3
  done
}

# Whether the screenshot NAME holds a pixel of about the colour RRGGBB anywhere.
holds() {
  [[ $(convert "$out/$1" -fuzz 16% -fill black +opaque "#$2" -fill white -opaque "#$2" \
    -format '%[fx:maxima]' info: 2>/dev/null) == 1 ]]
}

focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$window" ]]; }
snapped_left() { xdotool getwindowgeometry --shell "$window" | grep -qx 'X=0'; }

black=000000 maroon=800000 red=FF0000

# As started: the frame, the left strip, and "Index" marked; the pointer then finds the window
# active.
shoot_when start.png "the painted window" shows 0 300 $black 20 100 $maroon 6 188 $red
wait_until "the window's activation" focused

# The first visible window of a title, into the variable dialog.
dialog_shown() { dialog=$(window_named "$1") && [[ -n $dialog ]]; }
# The window's name as the window manager and the task bar read it.
net_name() { xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = //p'; }

if [[ $kind == scaled ]]; then
  # Dragged by the left strip 300 pixels down and to the right.
  xdotool mousemove $((X + 40)) $((Y + 200)) mousedown 1 mousemove $((X + 60)) $((Y + 200)) \
    mousemove $((X + 340)) $((Y + 500)) mouseup 1 mousemove $((X + 40)) $((Y + 200))
  sleep 1 # a window that must not move shows nothing to wait for
  xdotool getwindowgeometry --shell "$window" >"$out/dragged"
  exit 0
fi

if [[ $kind == large ]]; then
  # The index banner at (266, 50) of the window: its outline on the index page, white on the
  # about page.
  salmon=E86A5A
  shoot_when start.png "the banner" shows 266 50 $salmon
  xdotool mousemove $((X + 67 * scale)) $((Y + 348 * scale)) mousemove $((X + 72 * scale)) \
    $((Y + 348 * scale)) click 1 mousemove $((X + 470 * scale)) $((Y + 590 * scale))
  shoot_when apropos.png "the about page" shows 266 50 FFFFFF
  exit 0
fi

if [[ $kind == openbox ]]; then
  click_on() {
    xdotool mousemove $((X + $1 - 5)) $((Y + $2)) mousemove $((X + $1)) $((Y + $2)) click 1 \
      mousemove $((X + 470)) $((Y + 300))
  }
  # From start, Down four times and Enter: the dictionary.
  xdotool key Down Down Down Down Return
  shoot_when keyboard.png "the dictionary's title label" shows 172 44 $maroon
  # Enregistrer on the dictionary page: where the save dialog's frame lands.
  click_on 72 316
  shoot_when save-page.png "the dictionary's title label" shows 172 44 $maroon
  click_on 72 252
  # The dialog counts once it has the keyboard and its frame.
  save_dialog_ready() {
    dialog_shown 'Enregistrer les valeurs' && [[ $(xdotool getwindowfocus 2>/dev/null) == "$dialog" ]] &&
      xprop -id "$dialog" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = '
  }
  wait_until "the save dialog" save_dialog_ready
  if [[ -n $dialog ]]; then
    eval "$(xwininfo -id "$dialog" | sed -n 's/^ *Absolute upper-left \([XY]\): *\(-\?[0-9]*\)$/\1=\2/p')"
    extents=$(xprop -id "$dialog" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
    read -r left _ top _ <<<"$extents"
    echo "$((X - left)) $((Y - top))" >"$out/save-dialog"
    net_name "$dialog" >"$out/save-dialog-name"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool key Escape
    gone() { ! xdotool search --onlyvisible --name 'Enregistrer les valeurs' >/dev/null 2>&1; }
    wait_until "the save dialog closed" gone
  fi
  # Alt+F4 on the window: the quit question, answered Non.
  wait_until "the window's activation after the save dialog" focused
  xdotool key alt+F4
  wait_until "the question of Alt+F4" dialog_shown '^Confirmation$'
  if [[ -n $dialog ]]; then
    net_name "$dialog" >"$out/close-question"
    xdotool key Escape
  fi
  gone() { [[ -z $(window_named '^Confirmation$') ]]; }
  wait_until "the question of Alt+F4 closed" gone

  # Another program's window over the window, with the keyboard; then a second start.
  xev -geometry 1700x1300+0+0 >/dev/null 2>&1 &
  cover_program=$!
  wait_until "the covering window" dialog_shown '^Event Tester$'
  [[ -z $dialog ]] || xdotool windowactivate "$dialog" 2>/dev/null || true
  shoot_when covered.png "the window covered" shows 20 100 FFFFFF
  status=0
  (cd / && exec timeout "$limit" "$program") 2>"$out/second.log" || status=$?
  echo "$status" >"$out/second-start"
  shoot_when raised.png "the window raised" shows 20 100 $maroon
  wait_until "the window's activation by the second start" focused
  if focused; then echo focused; else xdotool getwindowfocus; fi >"$out/second-focus"
  xdotool search --onlyvisible --name 'TRACINOR 1.0' 2>/dev/null | wc -l >"$out/second-windows"
  kill "$cover_program" 2>/dev/null || true

  # The first run killed: its socket is left; a start opens its window all the same.
  # "X Y WIDTH HEIGHT" of a window, when there is one, into a file.
  geometry_into() {
    [[ -n $1 ]] || return 0
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT" >"$2"
  }
  kill -KILL "$window_program" 2>/dev/null || true
  wait "$window_program" 2>/dev/null || true
  window_gone() { [[ -z $(window_named 'TRACINOR 1.0') ]]; }
  wait_until "the killed run's window gone" window_gone
  [[ ! -S $runtime/tracinor-x11-%3A$(cat "$out/display") ]] || echo left >"$out/stale"
  start_window_program "$program"
  window=
  window_back() { window=$(window_named 'TRACINOR 1.0') && [[ -n $window ]]; }
  wait_until "the window after the killed run" window_back
  geometry_into "$window" "$out/restarted"

  # A second display: a start there opens its own window.
  first_display=$DISPLAY
  first_xvfb=$xvfb
  mkdir -p "$out/other"
  out=$out/other start_virtual_display "$screen"
  other_xvfb=$xvfb
  xvfb=$first_xvfb
  # Told by its -display option, $DISPLAY naming the first display.
  (cd / && exec env DISPLAY="$first_display" "$program" -display "$DISPLAY") \
    2>"$out/other-program.log" &
  other_program=$!
  other=
  other_shown() { other=$(window_named 'TRACINOR 1.0') && [[ -n $other ]]; }
  wait_until "the window on the second display" other_shown
  geometry_into "$other" "$out/other-display"
  DISPLAY=$first_display xdotool search --onlyvisible --name 'TRACINOR 1.0' 2>/dev/null |
    wc -l >"$out/first-display"
  exit 0
fi

# The pointer comes onto "Copier" from its left and rests there.
xdotool mousemove $((X + 60)) $((Y + 220)) mousemove $((X + 70)) $((Y + 220))
shoot_when hover.png "Copier in red" shows 6 220 $red

# A click on a label, the pointer then away into the page area.
click_then_leave() {
  xdotool mousemove $((X + $1 - 5)) $((Y + $2)) mousemove $((X + $1)) $((Y + $2)) click 1 \
    mousemove $((X + 470)) $((Y + 300))
}

click_then_leave $((152 + 74 + 240)) $((16 + 488 + 12)) # "Les indices" on the index page
shoot_when indices.png "page 3's title label, Index maroon" shows 172 44 $maroon 6 188 $maroon

# "Dictionnaire" keeps its red after the pointer leaves it. The pass over "A propos" and away shows
# when the window has taken every move before it: "A propos" turns red, then maroon again.
click_then_leave 72 316
xdotool mousemove $((X + 72)) $((Y + 348))
shoot_when dictionnaire.png "A propos in red" shows 6 348 $red
xdotool mousemove $((X + 470)) $((Y + 300))
shoot_when dictionnaire.png "A propos maroon again" shows 6 348 $maroon

# Dragged by the left strip until its left edge is 5 pixels from the screen's: it snaps to 0.
xdotool mousemove $((X + 60)) $((Y + 100)) mousedown 1 mousemove $((X + 40)) $((Y + 100)) \
  mousemove $((60 + 5)) $((Y + 100)) mouseup 1
wait_until "the snap to the left edge" snapped_left
xdotool getwindowgeometry --shell "$window" >"$out/dragged"
eval "$(xdotool getwindowgeometry --shell "$window")"

# A click with the hand moving by one pixel between press and release: "Index", then
# "Dictionnaire".
click_then_leave 72 188
shoot_when click1px-index.png "the index page" shows 172 44 FFFFFF
xdotool mousemove $((X + 67)) $((Y + 316)) mousemove $((X + 72)) $((Y + 316)) mousedown 1 \
  mousemove $((X + 72)) $((Y + 317)) mouseup 1 mousemove $((X + 470)) $((Y + 300))
shoot_when click1px.png "the dictionary's title label" shows 172 44 $maroon
xdotool getwindowgeometry --shell "$window" >"$out/click1px"

# The quit question, its name as a task bar reads it; Escape answers it, and the window has the
# keyboard and its hover colours again.
click_then_leave 72 412
wait_until "the quit question" dialog_shown '^Confirmation$'
if [[ -n $dialog ]]; then
  net_name "$dialog" >"$out/question"
  xdotool key Escape
fi
wait_until "the keyboard back on the window" focused
if focused; then echo focused; else xdotool getwindowfocus; fi >"$out/refocused"
xdotool mousemove $((X + 60)) $((Y + 220)) mousemove $((X + 70)) $((Y + 220))
shoot_when rehover.png "Copier in red" shows 6 220 $red
# Ctrl+Q: the quit question again, answered Non.
xdotool key ctrl+q
wait_until "the question of Ctrl+Q" dialog_shown '^Confirmation$'
if [[ -n $dialog ]]; then
  net_name "$dialog" >"$out/ctrl-q"
  xdotool key Escape
fi
wait_until "the keyboard back on the window after Ctrl+Q" focused

# F1: the help window, its main topic's blue links.
xdotool key F1
help_shown() { help=$(window_named 'Aide de TRACINOR') && [[ -n $help ]]; }
wait_until "help: the help window" help_shown
if [[ -n $help ]]; then
  xdotool getwindowgeometry --shell "$help" >"$out/help"
  shoot_when help.png "the help's blue links" holds 0000FF
else
  : >"$out/help"
  import -window root "$out/help.png"
fi

# Imprimer with no printer installed: the help window moved out of the way, a click on the
# sidebar's "Imprimer" (the dictionary's page is shown), Return for the question's default, Oui.
[[ -z $help ]] || xdotool windowmove "$help" 1024 768
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 60)) $((Y + 284)) click 1
wait_until "noprinter: the print question" dialog_shown Confirmation
if [[ -n $dialog ]]; then
  xdotool windowfocus --sync "$dialog" key Return
  dialog=
  wait_until "noprinter: the message" dialog_shown Information
fi
echo "$X $Y $WIDTH $HEIGHT" >"$out/noprinter"
if [[ -n $dialog ]]; then
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  echo "$X $Y $WIDTH $HEIGHT" >>"$out/noprinter"
fi
import -window root "$out/noprinter.png"
