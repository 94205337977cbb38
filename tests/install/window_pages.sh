#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's pages as the pointer opens them, on a virtual screen:
#
#   window_pages.sh FOLDER PROGRAM [ROOT [EXPECTED]]
#
# Starts Xvfb (1024 x 768, 24 bits) and PROGRAM on it, both run in ROOT by chroot when ROOT is
# given, clicks through the pages (index, the three tables, the dictionary, the about page), then
# on Quitter, and leaves a screenshot of each page and of the quit question, which is drawn in the
# application's font, in FOLDER/NAME.png. A screenshot is taken once the screen has
# changed from the page before and holds still; with EXPECTED, a folder of the same screenshots,
# a page is also awaited until it matches the one expected there (up to 30 seconds each), so
# that the pictures left are those of the settled window. Exits 1, saying why, when the window
# does not show.
set -euo pipefail
out=$(realpath -m "$1")
program=$2
root=${3:-}
expected=${4:-}
limit=30
rm -rf "$out"
mkdir -p "$out"
fail() {
  echo "window pages: $*" >&2
  exit 1
}
in_root=()
[[ -n $root ]] || program=$(realpath "$program")
[[ -z $root ]] || in_root=(chroot "$root")
xvfb=
window_program=
trap stop_window_session EXIT

# Xvfb of the root when there is one: its clients here reach it by its abstract socket.
Xvfb() { exec "${in_root[@]}" Xvfb "$@"; }
source "$(dirname "$0")/../support/virtual_display.sh"
start_virtual_display 1024x768x24
unset QT_QPA_PLATFORM
start_window_program env -u XDG_RUNTIME_DIR "${in_root[@]}" "$program"

wait_for_main_window

same() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }
pixel() { convert "$1" -format "%[hex:p{$((X + $2)),$((Y + $3))}]" info: 2>/dev/null; }
# The index as started: the frame black, the left strip maroon, "Index" marked in red.
painted() { [[ $(pixel "$1" 0 300) == 000000 && $(pixel "$1" 20 100) == 800000 ]]; }
# Whether the screenshot FILE is the settled page after PREVIOUS (a file, or "start").
settled() {
  local file=$1 previous=$2 name
  name=$(basename "$file")
  if [[ $previous == start ]]; then painted "$file" || return 1; else ! same "$file" "$previous" || return 1; fi
  import -window root "$out/again.png" 2>/dev/null && same "$file" "$out/again.png" || return 1
  [[ -z $expected || ! -f $expected/$name ]] || same "$file" "$expected/$name"
}
previous=start
shoot() {
  local file=$out/$1.png deadline=$((SECONDS + limit))
  until import -window root "$file" 2>/dev/null && settled "$file" "$previous"; do
    ((SECONDS < deadline)) || break
    sleep 0.1
  done
  previous=$file
}
# A click at window coordinates, then the pointer away from every link and entry.
click() {
  xdotool mousemove $((X + $1 - 5)) $((Y + $2)) mousemove $((X + $1)) $((Y + $2)) click 1 \
    mousemove $((X + 470)) $((Y + 590))
}
index=188 dictionary=316 about=348 quit=412

shoot index
click 466 452 && shoot deflexions
click 72 $index && shoot index-again
click 466 484 && shoot intervalles
click 72 $index && shoot index-again
click 466 516 && shoot indices
click 72 $dictionary && shoot dictionnaire
click 72 $about && shoot apropos
click 72 $quit && shoot question
rm -f "$out/again.png" "$out/index-again.png"
