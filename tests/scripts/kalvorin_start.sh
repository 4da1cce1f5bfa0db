#!/usr/bin/env bash
# End-to-end start and shut-down of the kalvorin executable headless: the run
# creates its main window, shows its start notices (the system's figures, and
# the support files missing from a new data folder) and ends when its input
# does; it must exit with 0,
# write kalvorin.ini into the data folder (seven lines, with the folder it was
# started from), and leave no work file, no buffer folder and nothing in the
# folder it was started from or in the build folder. Work folders that killed
# runs left are removed at start, those of running programs are not. A second
# run keeps what the first file said.
# Arguments: the build folder and the source folder.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit EXIT
mkdir -p "$work/home" "$work/tmp" "$work/start" "$work/bin"
start=$(cd "$work/start" && pwd -P)

cat > "$work/script" <<'SCRIPT'
# Nothing to do: the end of the input closes the main window.
SCRIPT

fail=0
run() {
  local status=0
  # An empty search path: no desktop editor is found, so the defaults are
  # the desktop's opener.
  (cd "$start" && timeout -k 5 120 env PATH="$work/bin" KALVORIN_BACKEND=headless KALVORIN_HOME="$work/home" \
    TMPDIR="$work/tmp" KALVORIN_SCRIPT="$work/script" KALVORIN_TRANSCRIPT="$work/transcript" "$build/kalvorin" >>"$work/out" 2>>"$work/err") ||
    status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "kalvorin waited until the time limit"
    fail=1
  elif [ "$status" -ne 0 ]; then
    echo "kalvorin ended with exit code $status"
    fail=1
  fi
}

expect_ini() {
  local want=$1
  if [ "$(cat "$work/home/kalvorin.ini" 2>/dev/null || echo missing)" != "$want" ]; then
    echo "kalvorin.ini is not as expected:"; cat "$work/home/kalvorin.ini" 2>/dev/null || echo "(missing)"
    echo "expected:"; echo "$want"
    fail=1
  fi
}

expect_clean() {
  local left
  left=$(find "$work/tmp" "$work/start" "$work/home" -mindepth 1 ! -name kalvorin.ini)
  if [ -n "$left" ]; then
    echo "left behind:"; echo "$left"
    fail=1
  fi
  if [ -e "$build/kalvorin.ini" ]; then
    echo "kalvorin.ini was written into the build folder"
    fail=1
  fi
}

# Work folders of earlier runs in the temporary folder: one whose run was
# killed (its lock file held by nobody) is removed at start; one whose lock
# is held, as a running program holds it, stays.
mkdir "$work/tmp/kalvorin-Stale1" "$work/tmp/kalvorin-Alive1"
: >"$work/tmp/kalvorin-Stale1/.kalvorin.lock"
echo work >"$work/tmp/kalvorin-Stale1/gradarra.dat"
exec {lockfd}>"$work/tmp/kalvorin-Alive1/.kalvorin.lock"
flock -n "$lockfd"
run
if [ -e "$work/tmp/kalvorin-Stale1" ]; then
  echo "the work folder of a killed run was not removed"
  fail=1
fi
if [ ! -e "$work/tmp/kalvorin-Alive1/.kalvorin.lock" ]; then
  echo "the work folder of a running program was removed"
  fail=1
fi
exec {lockfd}>&-
rm -r "$work/tmp/kalvorin-Alive1"
expect_ini "$(printf '[programs]\npaint=xdg-open\neditor=xdg-open\n[files]\nextension=*.dat\ninput=%s/\noutput=%s/' "$start" "$start")"
expect_clean
if ! grep -q '^note end of input: closing the main window' "$work/transcript"; then
  echo "the run did not end at the end of its input:"; cat "$work/transcript"
  fail=1
fi
if ! head -n1 "$work/transcript" | grep -q '^messagebox \[System Resources\] Total Physical Memory '; then
  echo "the run did not begin with the start message:"; cat "$work/transcript"
  fail=1
fi
if ! grep -qF "messagebox [Warning] Hello, I cannot find the file\n$work/home/gradpdi.10!" "$work/transcript"; then
  echo "the missing support file was not named:"; cat "$work/transcript"
  fail=1
fi

# A settings file of another run, in other cases: its values are read and
# written back in the program's own form.
# The Windows editor an older run wrote counts as none.
printf '[PROGRAMS]\r\nPaint=mypaint\r\nEditor=notepad.exe\r\n[Files]\r\nOUTPUT=/results\r\n' > "$work/home/kalvorin.ini"
run
expect_ini "$(printf '[programs]\npaint=mypaint\neditor=xdg-open\n[files]\nextension=*.dat\ninput=%s/\noutput=/results/' "$start")"
expect_clean
exit $fail
