#!/usr/bin/env bash
# The kalvorin executable started headless with a batch file on the command
# line, as on a server:
# - a batch file that does not exist is reported after the start notices
#   (a beep, then "I cannot find the batch file\n<name>." under
#   "Error Message") and the program ends with exit code 0, having written
#   kalvorin.ini;
# - one that exists (its name holding a blank) starts the batch run; the
#   start notices are the self-closing message dialogs, so no box waits for
#   an answer.
# Every run is bounded by a time limit; hitting it fails the test.
# Arguments: the build folder and the source folder.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit EXIT
mkdir -p "$work/home" "$work/tmp" "$work/start" "$work/bin"

# kalvorin with the given arguments from the start folder; $1 names the run.
# The notices pause about two seconds each on the real clock.
run() {
  local what=$1
  shift
  local status=0
  (cd "$work/start" && timeout -k 5 120 env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin" \
    KALVORIN_BACKEND=headless KALVORIN_HOME="$work/home" TMPDIR="$work/tmp" \
    KALVORIN_TRANSCRIPT="$work/transcript-$what" "$build/kalvorin" "$@" </dev/null >"$work/out-$what" 2>"$work/err-$what") ||
    status=$?
  [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "$what: kalvorin waited until the time limit"
  [ "$status" -eq 0 ] || fail "$what: kalvorin ended with exit code $status"
}

run missing "no such jobs.bth"
t="$work/transcript-missing"
[ "$(grep -c '^messagebox' "$t")" -eq 1 ] || fail "missing: not exactly one box: $(cat "$t")"
box=$(grep -n '^messagebox' "$t")
[ "${box#*:}" = 'messagebox [Error Message] I cannot find the batch file\nno such jobs.bth. (flags 0x10) -> 1' ] ||
  fail "missing: the box was: ${box#*:}"
[ "$(sed -n "$((${box%%:*} - 1))p" "$t")" = "beep 0" ] || fail "missing: no beep before the box"
grep -q '^dialog MesspDiaBox -> 1' "$t" || fail "missing: the start notices were not message dialogs: $(cat "$t")"
grep -q '^note end of input' "$t" && fail "missing: the program ran on to the end of its input instead of closing"
[ -s "$work/home/kalvorin.ini" ] || fail "missing: kalvorin.ini was not written"

printf '1\n' >"$work/start/my jobs.bth"
run existing "my jobs.bth"
t="$work/transcript-existing"
grep -q '^messagebox' "$t" && fail "existing: a box waited for an answer: $(grep '^messagebox' "$t")"
grep -q '^text .*: Free physical memory is [0-9.]* MB\.$' "$t" || fail "existing: no memory figure: $(cat "$t")"
echo "command-line starts: ok"
