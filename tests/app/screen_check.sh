#!/usr/bin/env bash
# Runs the window program on the X display of the caller (a virtual one, from xvfb-run), takes
# screenshots of the whole screen and clicks as a user would:
#
#   screen_check.sh PROGRAM OUTPUT_FOLDER
#
# Writes into OUTPUT_FOLDER: geometry ("X Y WIDTH HEIGHT" of the window), start.png (as
# started), hover.png (the pointer resting on "Copier"), indices.png (after a click on "Les
# indices" and a move away), dictionnaire.png (after a click on "Dictionnaire" and a move away),
# dragged (the window's geometry after a drag to the screen's left edge), and help with help.png
# (the help window that F1 opened). The program is started from / so that it must find its help
# and pictures on its own.
set -euo pipefail
program=$1
out=$2
for tool in xdotool import; do
  command -v "$tool" >/dev/null || { echo "screen_check: $tool is not installed" >&2; exit 3; }
done
cd /
"$program" 2>"$out/program.log" &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT

window=$(xdotool search --sync --onlyvisible --name 'TRACINOR 1.0' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "$X $Y $WIDTH $HEIGHT" >"$out/geometry"
sleep 1
import -window root "$out/start.png"

# The pointer moves onto a label, clicks it, and then moves away into the page area.
click_then_leave() {
  xdotool mousemove $((X + $1 - 5)) $((Y + $2))
  sleep 0.3
  xdotool mousemove $((X + $1)) $((Y + $2))
  sleep 0.3
  xdotool click 1
  sleep 0.4
  xdotool mousemove $((X + 470)) $((Y + 300))
  sleep 0.6
}

xdotool mousemove $((X + 60)) $((Y + 220))
sleep 0.2
xdotool mousemove $((X + 70)) $((Y + 220))
sleep 0.5
import -window root "$out/hover.png"

click_then_leave $((152 + 74 + 240)) $((16 + 488 + 12)) # "Les indices" on the index page
import -window root "$out/indices.png"
click_then_leave 72 316 # "Dictionnaire" in the sidebar
import -window root "$out/dictionnaire.png"

# Dragged by the left strip until its left edge is 5 pixels from the screen's: it snaps to 0.
xdotool mousemove $((X + 60)) $((Y + 100)) mousedown 1
sleep 0.2
xdotool mousemove $((X + 40)) $((Y + 100))
sleep 0.2
xdotool mousemove $((60 + 5)) $((Y + 100))
sleep 0.2
xdotool mouseup 1
sleep 0.3
xdotool getwindowgeometry --shell "$window" >"$out/dragged"

xdotool key F1
help=$(timeout 10 xdotool search --sync --onlyvisible --name 'Aide de TRACINOR' | head -n 1)
xdotool getwindowgeometry --shell "$help" >"$out/help"
sleep 0.5
import -window root "$out/help.png"
