# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that drive the window on a virtual screen.
#
#   start_virtual_display SCREEN
#
# Starts Xvfb with one screen of SCREEN (e.g. 1024x768x24) on the first free display number,
# sets `xvfb` to its process and exports DISPLAY once the server answers its clients. Uses the
# caller's `out` (its log and display files go there), `limit` (seconds) and `fail`.
start_virtual_display() {
  # Xvfb takes the first free display number and writes it on descriptor 3 once it takes clients.
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
  xvfb=$!
  local deadline=$((SECONDS + limit))
  until [[ -s $out/display ]]; do
    kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start: $(cat "$out/xvfb.log")"
    ((SECONDS < deadline)) || fail "Xvfb gave no display number within $limit s"
    sleep 0.1
  done
  export DISPLAY=":$(cat "$out/display")"
  until xprop -root >/dev/null 2>&1; do
    kill -0 "$xvfb" 2>/dev/null || fail "Xvfb ended: $(cat "$out/xvfb.log")"
    ((SECONDS < deadline)) || fail "Xvfb on $DISPLAY did not answer within $limit s"
    sleep 0.1
  done
}

#   start_window_program COMMAND [ARGUMENT...]
#
# Starts COMMAND from / in the background, its standard error in $out/program.log, and sets
# `window_program` to its process.
start_window_program() {
  window_command=("$@")
  window_restarts=0
  (cd / && exec "${window_command[@]}") 2>"$out/program.log" &
  window_program=$!
}

#   window_program_alive
#
# Whether the program started by start_window_program still runs. A program that ended because
# the display refused its connection (seen once on a loaded machine, right after the server had
# answered another client) is started again, twice at most, and then counts as running; what it
# said is kept in $out/program-refused.log.
window_program_alive() {
  kill -0 "$window_program" 2>/dev/null && return 0
  ((window_restarts < 2)) && grep -qE 'could not connect to display|cannot open the window on the display' "$out/program.log" || return 1
  cat "$out/program.log" >>"$out/program-refused.log"
  window_restarts=$((window_restarts + 1))
  sleep 0.5
  (cd / && exec "${window_command[@]}") 2>"$out/program.log" &
  window_program=$!
}

#   stop_window_session
#
# Ends the program of start_window_program and the display of start_virtual_display, whichever
# were started: a script's EXIT trap (`trap stop_window_session EXIT`, with `xvfb` and
# `window_program` set empty before).
stop_window_session() {
  [[ -z $window_program ]] || kill "$window_program" 2>/dev/null || true
  [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}

#   window_named TITLE
#
# The first visible window of TITLE, or nothing.
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }

#   wait_for_main_window
#
# Waits, up to the caller's `limit`, for the main window "TRACINOR 1.0" of the program of
# start_window_program; sets `window` to it and X, Y, WIDTH and HEIGHT to its geometry. Fails
# when the program ends or the window does not come.
wait_for_main_window() {
  local deadline=$((SECONDS + limit))
  until window=$(window_named 'TRACINOR 1.0') && [[ -n $window ]]; do
    window_program_alive || fail "the program ended: $(cat "$out/program.log")"
    ((SECONDS < deadline)) || fail "no window within $limit s: $(cat "$out/program.log")"
    sleep 0.1
  done
  eval "$(xdotool getwindowgeometry --shell "$window")"
}
