#!/usr/bin/env bash
# End-to-end test of window sizes in the real SDL2 window under Xvfb, with
# kalvorin's own main window (tests/programs/sizes_e2e.cpp). A real
# inversion of a small line draws its sections on the main window; then
# xdotool makes the X window smaller and larger again, and screenshots show
# the sections drawn before each change where they still fit, and white
# where the window grew. The same for the Display Sections Window showing
# the sections of the results file. Then at 640, 600 and 500 pixels of
# width, while a computation runs: every menu title stands whole in the
# window with its letters drawn, Next and Quit show their colours with the
# Status window ending left of Next, and a click on Quit at its place stops
# the computation; at 500 pixels a click on the last title opens its menu.
#
# Usage: sdl_sizes_e2e.sh <build folder> <source folder>
# Fails (never skips) when the window cannot be driven.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$2

. "$(dirname "${BASH_SOURCE[0]}")/lib/xvfbstart.bash"
kal_xvfb 300 xvfb-run xdotool import convert compare timeout -- sizes_e2e

work=$(mktemp -d)
pid=
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit_killing EXIT
. "$(dirname "${BASH_SOURCE[0]}")/lib/waitfor.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/xwindow.bash"

white=255,255,255
red=255,0,0
yellow=255,255,0

# Compares two screenshots, $1 before and $2 after a size change, in a
# region $5 x $6 pixels wide and high whose top left is ($3, $4) in the
# first and ($3, $7) in the second. Prints the number of pixels that differ.
differing() {
  convert "$1" -crop "${5}x${6}+${3}+${4}" +repage "$work/a.png"
  convert "$2" -crop "${5}x${6}+${3}+${7}" +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}

# Colours in the region of the screenshot $1 given as for differing: a
# picture of sections has many, a blank window one.
colours() { convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -format "%k" info:; }

# After a size change to $1 x $2: screenshots until the region of the
# picture taken before ($work/before.png; region $3 $4 $5 $6 as for
# differing, $7 its top after the change) is the same; fails with $8.
waitkept() {
  waitsize "$1" "$2" "$8"
  local n=
  for _ in $(seq 1 30); do
    shoot "$work/after.png"
    n=$(differing "$work/before.png" "$work/after.png" "$3" "$4" "$5" "$6" "$7")
    [ "$n" = 0 ] && return 0
    sleep 0.2
  done
  keepshot "$work/before.png"
  keepshot "$work/after.png"
  fail "$8: $n pixels of the picture drawn before differ (screenshots kept in $build/e2e-failure)"
}

min() { echo $(($1 < $2 ? $1 : $2)); }

startkalvorin "" sizes_e2e "$work"
waitfor ready
read -r _ backend mainw mainh <<<"$line"
[ "$backend" = sdl ] || fail "expected the SDL2 backend, got '$line'"
[ "$mainw $mainh" = "1024 768" ] || fail "the maximised main window is $mainw x $mainh, not 1024 x 768"

# ---- the sections of a real run on the main window, smaller and larger ----
waitfor run
read -r _ w0 h0 y0 <<<"$line"
sleep 0.5
shoot "$work/before.png"
# The Status window stays at the bottom edge after a run and moves with it:
# the rows it covers before or after are left out.
for size in "700 540" "900 700"; do
  read -r sw sh <<<"$size"
  xdotool windowsize "$wid" "$sw" "$sh"
  waitfor size
  read -r _ w1 h1 y1 <<<"$line"
  [ "$w1" -eq "$sw" ] || fail "after resizing the X window to ${sw}x$sh the program got '$line'"
  cw=$(min "$w0" "$w1")
  ch=$(($(min "$h0" "$h1") - 40))
  [ "$(colours "$work/before.png" 0 "$y0" "$cw" "$ch")" -gt 8 ] ||
    fail "no sections on the main window before ${sw}x$sh"
  waitkept "$sw" "$sh" 0 "$y0" "$cw" "$ch" "$y1" "the main window at ${sw}x$sh"
  if [ "$w1" -gt "$w0" ]; then
    [ "$(pixel $((w1 - 20)) $((y1 + 100)) "$work/after.png")" = "$white" ] ||
      fail "the area the main window gained is not white"
  fi
  cp "$work/after.png" "$work/before.png"
  w0=$w1 h0=$h1 y0=$y1
done

# ---- the Display Sections Window on the results file, smaller and larger ----
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool key d
waitfor display
read -r _ dx dy dw dh <<<"$line"
sleep 0.5
shoot "$work/before.png"
for size in "800 600" "1000 740"; do
  read -r sw sh <<<"$size"
  xdotool windowsize "$wid" "$sw" "$sh"
  waitfor size
  read -r _ _ _ _ dx1 dy1 dw1 dh1 <<<"$line"
  [ -n "$dh1" ] || fail "no display window after resizing to ${sw}x$sh: '$line'"
  [ "$dx1" = "$dx" ] || fail "the display window's client area moved from x $dx to $dx1"
  cw=$(min "$dw" "$dw1")
  ch=$(min "$dh" "$dh1")
  [ "$(colours "$work/before.png" "$dx" "$dy" "$cw" "$ch")" -gt 8 ] ||
    fail "no sections in the display window before ${sw}x$sh"
  waitkept "$sw" "$sh" "$dx" "$dy" "$cw" "$ch" "$dy1" "the display window at ${sw}x$sh"
  if [ "$dw1" -gt "$dw" ]; then
    [ "$(pixel $((dx1 + dw1 - 20)) $((dy1 + 100)) "$work/after.png")" = "$white" ] ||
      fail "the area the display window gained is not white"
  fi
  cp "$work/after.png" "$work/before.png"
  dw=$dw1 dh=$dh1 dy=$dy1
done
xdotool key Escape

# ---- menu titles, Next and Quit at narrow widths, during a computation ----
for width in 640 600 500; do
  xdotool windowsize "$wid" "$width" 480
  waitfor size
  read -r _ cw _ cy <<<"$line"
  [ "$cw" -eq "$width" ] || fail "after resizing the X window to ${width}x480 the program got '$line'"
  waitsize "$width" 480 "the width $width"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  xdotool key w
  waitfor running
  # The nine titles and the three windows, printed just before "running".
  places=$(sed -n "$((pos - 12)),$((pos - 1))p" "$work/out.txt")
  [ "$(grep -c '^title' <<<"$places")" -eq 9 ] || fail "at $width px the program listed: $places"
  waitpixel $((width - 4)) 476 "$red" "Quit at the bottom right corner at $width px"
  while read -r kind i l t r b; do
    [ "$kind" = title ] || continue
    [ "$l" -ge 0 ] && [ "$r" -le "$width" ] && [ "$b" -le "$cy" ] ||
      fail "at $width px menu title $i lies at $l,$t-$r,$b (client area from y $cy)"
    # Its letters: black pixels on the bar's face.
    ink=$(convert "$work/shot.png" -crop "$((r - l))x$((b - t))+$l+$t" +repage -fill white +opaque black \
      -format "%[fx:int(w*h*(1-mean)+0.5)]" info:)
    [ "$ink" -gt 10 ] || fail "at $width px menu title $i shows no letters ($ink black pixels)"
  done <<<"$places"
  read -r _ nl nt nr nb <<<"$(grep '^next' <<<"$places")"
  read -r _ ql qt qr qb <<<"$(grep '^quit' <<<"$places")"
  read -r _ _ _ sr _ <<<"$(grep '^status' <<<"$places")"
  [ "$nl" -ge 0 ] && [ "$qr" -le "$width" ] || fail "at $width px Next ($nl-$nr) or Quit ($ql-$qr) is cut"
  [ "$sr" -lt "$nl" ] || fail "at $width px the Status window (to $sr) reaches Next (from $nl)"
  [ "$(pixel $((nl + 3)) $((nb - 3)))" = "$yellow" ] || fail "at $width px Next's left end is not yellow"
  [ "$(pixel $((nr - 3)) $((nb - 3)))" = "$yellow" ] || fail "at $width px Next's right end is not yellow"
  [ "$(pixel $((ql + 3)) $((qb - 3)))" = "$red" ] || fail "at $width px Quit's left end is not red"
  xdotool mousemove --sync $((X + (ql + qr) / 2)) $((Y + (qt + qb) / 2)) click 1
  waitfor 'stopped\|finished'
  [ "$line" = stopped ] || fail "at $width px the click on Quit did not stop the computation: '$line'"
done
# The last title (on the bar's last row at 500 px) opens its menu below it.
read -r _ _ tl _ _ tb <<<"$(grep '^title 8' <<<"$places")"
xdotool mousemove --sync $((X + tl + 8)) $((Y + tb - 8)) click 1
waitpixel $((tl + 4)) $((tb + 10)) 212,208,200 "the menu of the last title at 500 px"
xdotool key Escape

endbysigint "the program"
echo "sdl sizes end-to-end: ok"
