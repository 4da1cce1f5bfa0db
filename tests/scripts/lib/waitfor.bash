# The output of a program started in the background ($pid), written to
# $work/out.txt, is read line by line: waitfor waits for the next line (after
# those read before) that starts with $1 and leaves it in $line. Sourced after
# report.bash (it uses fail).
pos=0
waitfor() {
  for _ in $(seq 1 300); do
    local n found
    n=$(wc -l <"$work/out.txt")  # complete lines only
    if [ "$n" -gt "$pos" ] && found=$(sed -n "$((pos + 1)),${n}p" "$work/out.txt" | grep -n -m1 "^$1"); then
      pos=$((pos + ${found%%:*}))
      line=${found#*:}
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      cat "$work/err.txt" >&2 || true
      fail "the program ended before printing '$1'"
    fi
    sleep 0.1
  done
  cat "$work/out.txt" >&2 || true
  fail "no '$1' from the program"
}
