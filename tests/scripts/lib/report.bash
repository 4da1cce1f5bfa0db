# Failure report of the script tests: sourced after the work folder ($work) is made.
# When a script ends with a failure, the output of its programs and the tail of
# each transcript in the work folder (out*, err*, transcript*) go to standard
# error, so that a failure seen once under load can be read from the test log.
kal_report() {
  local f lines=${KAL_REPORT_LINES:-40}
  for f in "$work"/out* "$work"/err* "$work"/transcript*; do
    [ -f "$f" ] && [ -s "$f" ] || continue
    echo "---- ${f#"$work"/} (last $lines lines)"
    tail -n "$lines" "$f"
  done >&2
}

# The exit trap of a script without other cleanup: reports a failure, then
# removes the work folder.
kal_exit() {
  local status=$?
  [ "$status" -eq 0 ] || kal_report
  rm -rf "$work"
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# The exit trap of a script that starts a program in the background with its
# process id in $pid: the program is killed if it still runs, then as kal_exit.
kal_exit_killing() {
  local status=$?
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  [ "$status" -eq 0 ] || kal_report
  rm -rf "$work"
}
