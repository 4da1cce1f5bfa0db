# The X window of a program under test, seen through xdotool and screenshots:
# sourced after report.bash (it uses fail, $work, $build and the program's
# process id $pid). findwindow sets $wid, which the others use.

# Finds the visible X window titled $1 (a regular expression); sets $wid.
# Searched again and again rather than with --sync: a window that goes away
# while xdotool walks the tree makes that search fail outright, and a search
# that never matches would otherwise wait for the whole test's time limit.
findwindow() {
  wid=
  for _ in $(seq 1 300); do
    wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    [ -n "$wid" ] && return 0
    kill -0 "$pid" 2>/dev/null || { cat "$work/err.txt" >&2; fail "the program ended before its window showed"; }
    sleep 0.1
  done
  fail "no window titled '$1'"
}

# X Y WIDTH HEIGHT of the X window.
geometry() { eval "$(xdotool getwindowgeometry --shell "$wid")"; }

# Waits until the X window is $1 x $2 pixels; fails with $3.
waitsize() {
  for _ in $(seq 1 300); do
    geometry
    [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ] && return 0
    sleep 0.1
  done
  fail "the X window is ${WIDTH}x${HEIGHT}, not $1x$2 ($3)"
}

# A screenshot of the X window in $work/shot.png (or the file $1).
shoot() {
  geometry
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "${1:-$work/shot.png}"
}

# The colour "r,g,b" of the screenshot's pixel ($1, $2) (of the file $3).
pixel() {
  local p="p{$1,$2}"
  convert "${3:-$work/shot.png}" -format "%[fx:int(255*$p.r+0.5)],%[fx:int(255*$p.g+0.5)],%[fx:int(255*$p.b+0.5)]" info:
}

# Takes screenshots until pixel ($1, $2) is colour $3 (the layer presents
# within milliseconds; a few seconds are ample); fails with $4, keeping the
# last screenshot in $build/e2e-failure.
waitpixel() {
  for _ in $(seq 1 30); do
    shoot
    [ "$(pixel "$1" "$2")" = "$3" ] && return 0
    sleep 0.2
  done
  keepshot "$work/shot.png"
  fail "$4: pixel ($1, $2) is $(pixel "$1" "$2"), not $3 (screenshot kept in $build/e2e-failure)"
}

# Keeps a screenshot for the reader of a failure.
keepshot() {
  mkdir -p "$build/e2e-failure" && cp "$1" "$build/e2e-failure/$(basename "$0" .sh)-$(basename "$1")"
}

# Ends the program $pid with Ctrl+C's SIGINT: it must end with 130, as a
# program stopped by SIGINT does, and have written nothing on stderr
# ($work/err.txt); $1 names it in the failures.
endbysigint() {
  local rc=0
  kill -INT "$pid"
  wait "$pid" || rc=$?
  pid=
  [ "$rc" -eq 130 ] || { cat "$work/err.txt" >&2; fail "SIGINT ended $1 with code $rc, not 130"; }
  [ ! -s "$work/err.txt" ] || { cat "$work/err.txt" >&2; fail "$1 wrote errors"; }
}
