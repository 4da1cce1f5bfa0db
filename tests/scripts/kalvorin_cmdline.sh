#!/usr/bin/env bash
# The kalvorin executable started headless with a batch file on the command
# line, as on a server:
# - a batch file that does not exist is reported after the start notices
#   (a beep, then "I cannot find the batch file\n<name>." under
#   "Error Message") and the program ends with exit code 1, having written
#   kalvorin.ini;
# - a named pipe given as the batch file is not waited on: it is reported as
#   "<name> is not a file that can be read." and the program ends with exit
#   code 1;
# - one that exists (its name holding a blank) starts the batch run; the
#   start notices are the self-closing message dialogs, so no box waits for
#   an answer; its count of one job without the job is refused in one
#   message, and the program ends with exit code 1.
# Every run is bounded by a time limit; hitting it fails the test.
# Arguments: the build folder and the source folder.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit EXIT
mkdir -p "$work/home" "$work/tmp" "$work/start" "$work/bin"

# kalvorin with the given arguments from the start folder; $1 names the run,
# $2 is the exit code it must end with. The notices pause about two seconds
# each on the real clock.
run() {
  local what=$1 want=$2
  shift 2
  local status=0
  (cd "$work/start" && timeout -k 5 120 env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin" \
    KALVORIN_BACKEND=headless KALVORIN_HOME="$work/home" TMPDIR="$work/tmp" \
    KALVORIN_TRANSCRIPT="$work/transcript-$what" "$build/kalvorin" "$@" </dev/null >"$work/out-$what" 2>"$work/err-$what") ||
    status=$?
  [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "$what: kalvorin waited until the time limit"
  [ "$status" -eq "$want" ] || fail "$what: kalvorin ended with exit code $status, not $want"
}

run missing 1 "no such jobs.bth"
t="$work/transcript-missing"
[ "$(grep -c '^messagebox' "$t")" -eq 1 ] || fail "missing: not exactly one box: $(cat "$t")"
box=$(grep -n '^messagebox' "$t")
[ "${box#*:}" = 'messagebox [Error Message] I cannot find the batch file\nno such jobs.bth. (flags 0x10) -> 1' ] ||
  fail "missing: the box was: ${box#*:}"
[ "$(sed -n "$((${box%%:*} - 1))p" "$t")" = "beep 0" ] || fail "missing: no beep before the box"
grep -q '^dialog MesspDiaBox -> 1' "$t" || fail "missing: the start notices were not message dialogs: $(cat "$t")"
grep -q '^note end of input' "$t" && fail "missing: the program ran on to the end of its input instead of closing"
[ -s "$work/home/kalvorin.ini" ] || fail "missing: kalvorin.ini was not written"

mkfifo "$work/start/pipe.bth"
run pipe 1 pipe.bth
t="$work/transcript-pipe"
[ "$(grep -c '^messagebox' "$t")" -eq 1 ] || fail "pipe: not exactly one box: $(cat "$t")"
grep -q '^messagebox \[Error Message\] pipe.bth is not a file that can be read. (flags 0x10) -> 1$' "$t" ||
  fail "pipe: the box was: $(grep '^messagebox' "$t")"

printf '1\n' >"$work/start/my jobs.bth"
run existing 1 "my jobs.bth"
t="$work/transcript-existing"
grep -q '^messagebox' "$t" && fail "existing: a box waited for an answer: $(grep '^messagebox' "$t")"
grep -q '^text .*: Free physical memory is [0-9.]* MB\.$' "$t" || fail "existing: no memory figure: $(cat "$t")"
[ "$(grep -c 'The batch file holds 0 jobs, not 1\.$' "$t")" -eq 1 ] ||
  fail "existing: the count without its job was not refused once: $(grep -v '^status' "$t" | tail -20)"
grep -q 'Batch file job' "$t" && fail "existing: a job ran"
echo "command-line starts: ok"
