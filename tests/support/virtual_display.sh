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
