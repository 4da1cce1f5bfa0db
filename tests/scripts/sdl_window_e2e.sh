#!/usr/bin/env bash
# End-to-end test of the real SDL2 window under Xvfb. The program's main
# window is the X window: its size and title are the main window's, and a
# screenshot of its client area equals the layer's own pixels, after the
# first paint and while the program waits without pumping messages after
# drawing a line (the line is on the screen). xdotool opens
# a menu item with the keyboard, types into the dialog's edit field (Alt
# with a letter typing nothing) and clicks OK (then again with UTF-8 text, Back Space taking a character of
# three bytes whole, which also shows in the X window's title); resizes the
# X window (a size message, then the program's repaint at the new size); shrinks it below the dialog's size (the X window grows
# while the dialog is open and shrinks back after it). A main window shown
# maximised takes the whole (usable) screen before its first paint, which the
# screen shows whole (no strip of an older size), Ctrl+C (SIGINT) ends the program
# cleanly, and vorandel's window leaves the X root around it untouched.
#
# Usage: sdl_window_e2e.sh <build folder> <source folder>
# Fails (never skips) when the window cannot be driven.
set -euo pipefail
build=$1
src=$2

. "$(dirname "${BASH_SOURCE[0]}")/lib/xvfbstart.bash"
kal_xvfb 420 xvfb-run xdotool setxkbmap import compare convert timeout -- platui_e2e vorandel

work=$(mktemp -d)
pid=
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit_killing EXIT

. "$(dirname "${BASH_SOURCE[0]}")/lib/waitfor.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/xwindow.bash"

# Starts the test program with the size argument $1 and finds its window.
start() {
  : >"$work/out.txt"
  pos=0
  # SDL opens libdbus at run time and closes it again at exit, so the buffers
  # libdbus keeps cannot be told apart by name: leak checking is off for this
  # program (the layer's own code is leak-checked by the headless tests).
  env -u KALVORIN_BACKEND KALVORIN_HOME="$work/home" ASAN_OPTIONS="detect_leaks=0" \
    "$build/platui_e2e" "$work" "$1" >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
  waitfor ready
  read -r _ backend mainw mainh <<<"$line"
  [ "$backend" = sdl ] || fail "expected the SDL2 backend, got '$line'"
  findwindow '^kalvorin end-to-end$'
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
}

# After a "dumped <x> <y> <width> <height>" line: the X window's pixels at
# the main window's client area must equal the layer's surface exactly.
# Leaves the screenshot of the client area in $work/shot.png.
checkshot() {
  read -r _ ox oy cw ch <<<"$line"
  sleep 1  # the layer presents within milliseconds; leave it ample time
  geometry
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${cw}x${ch}+$((X + ox))+$((Y + oy))" +repage "$work/shot.png"
  diff=$(compare -metric AE "$work/shot.png" "$work/surface.ppm" null: 2>&1 || true)
  if [ "$diff" != "0" ]; then
    mkdir -p "$build/e2e-failure" && cp "$work/screen.png" "$work/shot.png" "$work/surface.ppm" "$build/e2e-failure/"
    fail "$1: screenshot and layer surface differ in $diff pixels (images kept in $build/e2e-failure)"
  fi
}

# Edit > Name opens the dialog; its OK button's place goes to okx, oky.
opennamedialog() {
  xdotool key --clearmodifiers alt+e
  sleep 0.3
  xdotool key n
  waitfor dialog
  waitfor ok-button
  read -r _ okx oky <<<"$line"
}

# Clicks the dialog's OK and waits for what the program received.
clickok() {
  geometry
  xdotool mousemove --sync $((X + okx)) $((Y + oky)) click 1
  waitfor received
}

# ---- the X window is the main window: size, title, menu, dialog, pixels ----
start 640x480
[ "$mainw $mainh" = "640 480" ] || fail "the main window is $mainw x $mainh, not 640 x 480"
waitsize 640 480 "the main window's size"
# The program puts its main window at 0, 0 of the (usable) screen.
[ "$X $Y" = "0 0" ] || fail "the X window is at $X $Y, not at the main window's place 0 0"
[ "$(xdotool getwindowname "$wid")" = "kalvorin end-to-end" ] || fail "the X window's title is not the main window's text"
waitfor dumped
checkshot "after the first paint"

# ---- a line drawn, then a wait that pumps nothing: the line is on the screen ----
xdotool key --clearmodifiers alt+e
sleep 0.3
xdotool key p
waitfor pausing
checkshot "while the program waits without pumping"
waitfor paused
opennamedialog
xdotool type --delay 40 "Hello field"
# Alt with a letter types nothing, though X sends its letter as text: a
# letter no label has, then the field's own label's letter.
xdotool key --clearmodifiers --delay 60 alt+z alt+n
clickok
[ "$line" = "received: Hello field" ] || fail "the program received '$line'"
waitfor dumped
# Below the 20-pixel menu bar, the whole rest of the X window is the client area.
[ "$line" = "dumped 0 20 640 460" ] || fail "client area: '$line'"
checkshot "after the dialog"

# ---- typed text is UTF-8: whole characters, the bytes kept, in the title too ----
# A German keyboard has keys for these characters: xdotool then types them
# without remapping a key code, which a client may see too late.
setxkbmap de
opennamedialog
# "€" is three bytes: Back Space takes it whole.
xdotool type --delay 60 "Höhe ü €x"
xdotool key --delay 60 BackSpace BackSpace
xdotool type --delay 60 "€"
clickok
[ "$line" = "received: Höhe ü €" ] || fail "the program received '$line' for 'Höhe ü €'"
waitfor dumped
checkshot "after the UTF-8 text"
[ "$(xdotool getwindowname "$wid")" = "kalvorin end-to-end: Höhe ü €" ] ||
  fail "the X window's title is '$(xdotool getwindowname "$wid")'"
setxkbmap us

# ---- resizing the X window: a size message, then the repaint at the new size ----
xdotool windowsize "$wid" 700 520
waitfor size
[ "$line" = "size 700 500" ] || fail "after resizing the X window to 700x520 the program got '$line'"
waitfor dumped
checkshot "after the resize"
# The program's frame along its client edges (the rectangle's outline lies
# inside its right and bottom edges) is at the new edges.
[ "$(pixel 699 499)" = "0,0,0" ] || fail "no frame at the new bottom right corner: $(pixel 699 499)"
[ "$(pixel 698 498)" = "255,255,255" ] || fail "the frame is not one pixel wide: $(pixel 698 498)"

# ---- a dialog larger than the window grows it while it is open ----
xdotool windowsize "$wid" 200 100
waitfor size
[ "$line" = "size 200 80" ] || fail "after resizing the X window to 200x100 the program got '$line'"
xdotool key --clearmodifiers alt+e
sleep 0.3
xdotool key n
waitfor dialog
read -r _ dl dt dr db <<<"$line"
[ "$dr" -gt 200 ] || fail "the dialog ($line) is not wider than the window; the test needs one that is"
waitsize "$dr" $((db > 100 ? db : 100)) "while the dialog is open"
xdotool key Escape
waitfor cancelled
waitsize 200 100 "after the dialog closed"

# ---- File > Exit ends the program with code 0 ----
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key x
rc=0
wait "$pid" || rc=$?
pid=
[ "$rc" -eq 0 ] || { head -c 3000 "$work/err.txt" >&2; fail "File > Exit ended the program with code $rc"; }

# ---- shown maximised it takes the usable screen; Ctrl+C ends it cleanly ----
start maximized
[ "$mainw $mainh" = "1024 768" ] || fail "the maximised main window is $mainw x $mainh, not the screen's 1024 x 768"
waitsize 1024 768 "shown maximised"
[ "$X $Y" = "0 0" ] || fail "the maximised X window is at $X $Y, not at the screen's top left"
waitfor dumped
[ "$line" = "dumped 0 20 1024 748" ] || fail "maximised client area: '$line'"
checkshot "shown maximised"
endbysigint "the program"

# ---- vorandel: its window and the X root around it, no desktop of the layer ----
import -window root "$work/before.png"
: >"$work/out.txt"
env -u KALVORIN_BACKEND KALVORIN_HOME="$work/vhome" ASAN_OPTIONS="detect_leaks=0" \
  "$build/vorandel" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
findwindow '^VORANDEL 1.0$'
# Three quarters of the 1024 x 768 screen, the main window's default size.
waitsize 768 576 "vorandel's default main window"
# Placed by default: centred on the screen.
[ "$X $Y" = "128 96" ] || fail "vorandel's window is at $X $Y, not centred at 128 96"
sleep 1
geometry
import -window root "$work/after.png"
# Outside the X window the screen must be what it was before: the X root.
hide="rectangle $X,$Y $((X + WIDTH - 1)),$((Y + HEIGHT - 1))"
convert "$work/before.png" -fill black -draw "$hide" "$work/before-out.png"
convert "$work/after.png" -fill black -draw "$hide" "$work/after-out.png"
diff=$(compare -metric AE "$work/before-out.png" "$work/after-out.png" null: 2>&1 || true)
if [ "$diff" != "0" ]; then
  mkdir -p "$build/e2e-failure" && cp "$work/before.png" "$work/after.png" "$build/e2e-failure/"
  fail "vorandel changed $diff pixels of the screen outside its window (images kept in $build/e2e-failure)"
fi
kill -INT "$pid"
rc=0
wait "$pid" || rc=$?
pid=
[ "$rc" -eq 130 ] || { cat "$work/err.txt" >&2; fail "SIGINT ended vorandel with code $rc, not 130"; }

echo "sdl window end-to-end: ok"
