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

# Starts the test program $2 of the build folder (its arguments after it) in
# $work with the SDL2 backend and its data folder in $work/home, its output
# in $work/out.txt and $work/err.txt; sets $pid and finds its window titled
# KALVORIN. With $1 not empty it then presses Return, in the focused window,
# at each start notice of the main window's first paint (how many depends on
# this machine's memory and disk) until the program prints a line that
# starts with $1.
# SDL opens libdbus at run time and closes it again at exit, so the buffers
# libdbus keeps cannot be told apart by name: leak checking is off for these
# programs (the layer's own code is leak-checked by the headless tests).
startkalvorin() {
  local until=$1 program=$2
  shift 2
  mkdir -p "$work/home"
  (cd "$work" && exec env -u KALVORIN_BACKEND KALVORIN_HOME="$work/home" TMPDIR="$work" ASAN_OPTIONS="detect_leaks=0" \
    "$build/$program" "$@" >"$work/out.txt" 2>"$work/err.txt") &
  pid=$!
  findwindow '^KALVORIN'
  [ -n "$until" ] || return 0
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  for _ in $(seq 1 100); do
    grep -q "^$until" "$work/out.txt" && return 0
    kill -0 "$pid" 2>/dev/null || { cat "$work/err.txt" >&2; fail "the program ended during its start notices"; }
    xdotool key Return
    sleep 0.3
  done
}
