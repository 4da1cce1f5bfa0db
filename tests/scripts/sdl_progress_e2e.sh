#!/usr/bin/env bash
# End-to-end test of the progress windows in the real SDL2 window under Xvfb,
# with kalvorin's own main window (tests/programs/progress_e2e.cpp). While a
# long computation shows its progress, xdotool makes the X window smaller:
# the size reaches the main window through the computation's own pump, and
# a screenshot shows the Quit (red), Next (yellow) and Status (green) windows
# on the new bottom edge; a click on Quit there stops the computation. Then,
# with the Display Sections Window open over the main window, a smaller size
# is kept (the pop-up follows it at once, and nothing grows the X window back
# to the pop-up's old size).
#
# Usage: sdl_progress_e2e.sh <build folder> <source folder>
# Fails (never skips) when the window cannot be driven.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$2

. "$(dirname "${BASH_SOURCE[0]}")/lib/xvfbstart.bash"
kal_xvfb 240 xvfb-run xdotool import convert timeout -- progress_e2e

work=$(mktemp -d)
pid=
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit_killing EXIT

. "$(dirname "${BASH_SOURCE[0]}")/lib/waitfor.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/xwindow.bash"

# Where the last run of colour $2 begins in row $1 of the screenshot, among
# the columns left of $3.
runleft() {
  convert "$work/shot.png" -crop "${3}x1+0+$1" +repage -depth 8 txt:- |
    awk -v want="$2" -F'[ ,:()]+' 'NR > 1 {c = $3 "," $4 "," $5; x = $1 + 0; if (c == want) { if (!inrun || x != last + 1) start = x; inrun = 1; last = x } else inrun = 0} END {print start + 0}'
}

red=255,0,0
yellow=255,255,0
green=0,255,63
frame=64,64,64  # the border the layer draws around a bordered child window

mkdir -p "$work/home"
# A support file that can be opened: the first paint then has no warning of missing ones.
: >"$work/home/gradpdi.10"
startkalvorin ready progress_e2e
waitfor ready
read -r _ backend mainw mainh <<<"$line"
[ "$backend" = sdl ] || fail "expected the SDL2 backend, got '$line'"
[ "$mainw $mainh" = "1024 768" ] || fail "the maximised main window is $mainw x $mainh, not 1024 x 768"

# ---- a computation runs: the Quit window at the bottom right corner ----
waitfor running
waitpixel 1019 763 "$red" "Quit at the bottom right corner of the maximised window"

# ---- the X window made smaller during the computation ----
xdotool windowsize "$wid" 800 600
waitfor size
[ "$line" = "size 800 580" ] || fail "after resizing the X window to 800x600 the program got '$line'"
waitsize 800 600 "the size given to the X window during the computation"
waitpixel 795 595 "$red" "Quit at the new bottom right corner"
# On the bottom row of the X window: Quit's border from its left edge to the
# right edge, one pixel of the main window, then Next's border; above them
# the colours of Next and of Status (at the left end).
quitleft=$(runleft 599 "$frame" 800)
[ "$quitleft" -gt 600 ] || fail "Quit's border on the bottom row starts at $quitleft"
if [ "$(pixel $((quitleft - 1)) 599)" != "255,255,255" ] || [ "$(pixel $((quitleft - 2)) 599)" != "$frame" ]; then
  fail "Next is not one pixel left of Quit (row 599 at $((quitleft - 2)): $(pixel $((quitleft - 2)) 599), $(pixel $((quitleft - 1)) 599))"
fi
[ "$(pixel $((quitleft - 6)) 595)" = "$yellow" ] || fail "no Next window left of Quit (pixel $(pixel $((quitleft - 6)) 595))"
[ "$(pixel 250 595)" = "$green" ] || fail "no Status window at the bottom left (pixel 250, 595 is $(pixel 250 595))"
# The click on Quit at its new place stops the computation.
geometry
xdotool mousemove --sync $((X + 790)) $((Y + 592)) click 1
waitfor 'stopped\|finished'
[ "${line%% *}" = stopped ] || fail "the click on Quit did not stop the computation: '$line'"

# ---- the Display Sections Window over the main window follows a smaller size ----
waitfor display
# Its welcome box waits for Return; the pop-up's caption is active once it closed.
for _ in $(seq 1 30); do
  shoot
  [ "$(pixel 780 3)" = "0,0,128" ] && break
  xdotool key Return
  sleep 0.3
done
[ "$(pixel 780 3)" = "0,0,128" ] || fail "the display window's caption does not show (pixel 780, 3 is $(pixel 780 3))"
xdotool windowsize "$wid" 700 500
waitfor size
# The menu bar's titles take about 710 pixels: at 700 the bar has two rows.
[ "$line" = "size 700 460" ] || fail "after resizing the X window to 700x500 the program got '$line'"
waitsize 700 500 "the size given to the X window with the display window open"
sleep 1
geometry
[ "$WIDTH $HEIGHT" = "700 500" ] || fail "with the display window open the X window went back to ${WIDTH}x${HEIGHT}"
# The pop-up's caption reaches the new right edge.
waitpixel 697 3 "0,0,128" "the display window's caption at the new right edge"

endbysigint "the program"
echo "sdl progress end-to-end: ok"
