#!/usr/bin/env bash
# End-to-end test of the real SDL2 window under Xvfb: xdotool opens a menu
# item with the keyboard, types into the dialog's edit field and clicks OK;
# the program reports what it received, and a screenshot of the X screen must
# match the layer's own pixels of the main window exactly. Then Ctrl+C
# (SIGINT) must end the program cleanly.
#
# Usage: sdl_window_e2e.sh <build folder> <source folder>
# Fails (never skips) when the window cannot be driven.
set -euo pipefail
build=$1
src=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "${3:-}" != inner ]; then
  for tool in xvfb-run xdotool import compare convert timeout; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
  done
  [ -x "$build/platui_e2e" ] || fail "$build/platui_e2e was not built (is libsdl2-dev installed?)"
  exec timeout -k 10 240 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$build" "$src" inner
fi

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Waits until the program's output has a line starting with $1; prints it.
waitfor() {
  for _ in $(seq 1 300); do
    if line=$(grep -m1 "^$1" "$work/out.txt" 2>/dev/null); then
      echo "$line"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      cat "$work/err.txt" >&2 || true
      fail "the program ended before printing '$1'"
    fi
    sleep 0.1
  done
  cat "$work/out.txt" "$work/err.txt" >&2 || true
  fail "no '$1' from the program"
}

start() {
  : >"$work/out.txt"
  # SDL opens libdbus at run time and closes it again at exit, so the buffers
  # libdbus keeps cannot be told apart by name: leak checking is off for this
  # program (the layer's own code is leak-checked by the headless tests).
  env -u KALVORIN_BACKEND KALVORIN_HOME="$work/home" ASAN_OPTIONS="detect_leaks=0" \
    "$build/platui_e2e" "$work" >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
  ready=$(waitfor ready)
  [ "$ready" = "ready sdl" ] || fail "expected the SDL2 backend, got '$ready'"
  # The display window carries the main window's text as its title.
  # Searched again and again rather than with --sync: a window that goes away
  # while xdotool walks the tree makes that search fail outright, and a search
  # that never matches would otherwise wait for the whole test's time limit.
  wid=
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name '^kalvorin end-to-end$' 2>/dev/null | head -n1) || true
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window titled 'kalvorin end-to-end'"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
}

# ---- the menu, the dialog and the screen ----
start
xdotool key --clearmodifiers alt+e
sleep 0.3
xdotool key n
read -r _ okx oky <<<"$(waitfor ok-button)"
xdotool type --delay 40 "Hello field"
xdotool mousemove --sync $((X + okx)) $((Y + oky)) click 1
got=$(waitfor received)
[ "$got" = "received: Hello field" ] || fail "the program received '$got'"
read -r _ ox oy cw ch <<<"$(waitfor dumped)"
sleep 1  # the layer presents within milliseconds; leave it ample time
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "${cw}x${ch}+$((X + ox))+$((Y + oy))" +repage "$work/shot.png"
diff=$(compare -metric AE "$work/shot.png" "$work/surface.ppm" null: 2>&1 || true)
if [ "$diff" != "0" ]; then
  mkdir -p "$build/e2e-failure" && cp "$work/screen.png" "$work/shot.png" "$work/surface.ppm" "$build/e2e-failure/"
  fail "screenshot and layer surface differ in $diff pixels (images kept in $build/e2e-failure)"
fi

# ---- File > Exit ends the program with code 0 ----
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key x
rc=0
wait "$pid" || rc=$?
pid=
[ "$rc" -eq 0 ] || { head -c 3000 "$work/err.txt" >&2; fail "File > Exit ended the program with code $rc"; }

# ---- Ctrl+C at the terminal ends the program cleanly ----
start
kill -INT "$pid"
rc=0
wait "$pid" || rc=$?
pid=
[ "$rc" -eq 130 ] || fail "SIGINT ended the program with code $rc, not 130"
[ ! -s "$work/err.txt" ] || { cat "$work/err.txt" >&2; fail "the program wrote errors"; }

echo "sdl window end-to-end: ok"
