#!/usr/bin/env bash
# Without a screen, stderr shows what the window would show. A batch job of a
# short line with a cliff in its topography (two iterations), run headless:
# - under a pseudo-terminal (script -q -c): the job's settings lines, the
#   reader's lines, the red slope warning marked "! ", the status line
#   rewritten in place (carriage returns, at most about ten a second), each
#   iteration's "RMS error" line and the end of the job;
# - under a pseudo-terminal with KALVORIN_ECHO=0: none of it;
# - with stderr in a file and KALVORIN_ECHO=1: the same lines as a log, no
#   carriage return, and a status text that only counts up written once;
# - with stderr in a file and KALVORIN_ECHO unset: nothing.
# A job whose data file is cut short, under a pseudo-terminal, shows the
# reader's reason and the batch routine's message, and ends by an error. The five runs go side by side:
# most of their time is the program's pauses after its batch messages.
# Arguments: the build folder and the source folder.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v script >/dev/null || fail "script (util-linux) is needed for the terminal runs"

"$build/writesupport" "$work/support" 40 >/dev/null || fail "writesupport did not write the support files"

# Two jobs of seventeen items: title, data file, results file, settings.
items() {
  printf '%s\n%s\n%s\n' "$@"
  printf 'Initial damping factor\n0.16\nMinimum damping factor\n0.015\nAlways\n'
  printf 'Convergence limit in percent\n1.0\nMinimum change in the error for a line search in percent\n0.4\n'
  printf 'Number of iterations\n2\nRatio of the vertical to the horizontal flatness filter\n1.0\n'
  printf 'Layer thickness model\n25\nNodes between adjacent electrodes\n2\nNo\nNo\nYes\n'
  printf 'Least-squares linear trend removed\nRecalculated\n'
}

# One run: its name, how stderr is taken (tty or file), then environment settings.
run() {
  local name=$1 how=$2
  shift 2
  local dir=$work/$name
  mkdir -p "$dir/home" "$dir/tmp"
  cp "$work"/support/grad* "$dir/home/"
  if [ "$name" = refused ]; then
    { echo 1; items "Cut short" "$src/tests/fixtures/cut_short.dat" "$dir/short.inv"; } >"$dir/jobs.bth"
  else
    { echo 1; items "Cliff line" "$src/tests/fixtures/topo_cliff.dat" "$dir/cliff.inv"; } >"$dir/jobs.bth"
  fi
  local cmd
  cmd=$(printf '%q ' env -u DISPLAY -u WAYLAND_DISPLAY KALVORIN_BACKEND=headless KALVORIN_HOME="$dir/home" \
    TMPDIR="$dir/tmp" KALVORIN_TRANSCRIPT="$dir/transcript" "$@" timeout -k 5 300 "$build/kalvorin" "$dir/jobs.bth")
  date +%s.%N >"$dir/start"
  if [ "$how" = tty ]; then
    # script(1) gives the program a terminal as stdin, stdout and stderr and
    # copies what it writes there to its own stdout.
    (rc=0; script -q -e -c "$cmd" /dev/null </dev/null >"$dir/out" 2>&1 || rc=$?; echo $rc >"$dir/status"; date +%s.%N >"$dir/end") &
  else
    (rc=0; bash -c "$cmd" </dev/null >"$dir/out" 2>"$dir/err" || rc=$?; echo $rc >"$dir/status"; date +%s.%N >"$dir/end") &
  fi
  pids+=($!)
}

run tty tty
run ttyoff tty KALVORIN_ECHO=0
run log file KALVORIN_ECHO=1
run quiet file
run refused tty
for p in "${pids[@]}"; do wait "$p" || true; done
pids=()

# The refused data file's job ends by an error, and its run exits with status 1.
for name in tty ttyoff log quiet refused; do
  want=0 end=completed
  [ "$name" = refused ] && want=1 end='ended by an error'
  [ "$(cat "$work/$name/status")" = "$want" ] ||
    { cat "$work/$name/out" >&2; fail "$name: exit code $(cat "$work/$name/status")"; }
  grep -q "Batch file job 1 $end\.\$" "$work/$name/transcript" || fail "$name: the job did not end as it should"
  [ "$name" = refused ] || [ -s "$work/$name/cliff.inv" ] || fail "$name: no results file"
done

# What a run shows, line by line: the terminal's line ends (CR LF) made
# plain, then the status line's rewrites taken apart.
plain() { sed -z 's/\r\n/\n/g' "$1"; }
for f in tty/out log/err ttyoff/out refused/out; do
  plain "$work/$f" >"$work/$f.plain"
  tr '\r' '\n' <"$work/$f.plain" >"$work/$f.lines"
done
shown=(
  "Batch file job 1"
  "Name of input data file is $src/tests/fixtures/topo_cliff.dat"
  "Number of iterations is 2."
  "Topographical modeling is to be carried out."
  "Total number of datum points is 117."
  "The number of topographical datum points is 30."
  "! The slope of the ground is more than 60 degrees."
  "Iteration 1 RMS error = "
  "Iteration 2 RMS error = "
  "Batch file job 1 completed."
)
for f in "$work/tty/out.lines" "$work/log/err.lines"; do
  for want in "${shown[@]}"; do
    grep -qF -- "$want" "$f" || { tail -40 "$f" >&2; fail "$f lacks: $want"; }
  done
done

# The refused data file: the reader's reason in red, and the batch
# routine's message dialog.
for want in "! There is a problem in reading datum point 37!" "  Batch File Error Message!" \
  "  Error in the data format for the file" "  $src/tests/fixtures/cut_short.dat" "  -> OK" \
  "Batch file job 1 ended by an error."; do
  grep -qxF -- "$want" "$work/refused/out.lines" || { cat "$work/refused/out.lines" >&2; fail "refused: lacks $want"; }
done

# The terminal: the status line is rewritten in place (a carriage return,
# then the text, with no line end before the next carriage return), at
# most about ten times a second.
rewrites=$(awk 'BEGIN { RS = "\r" } NR > 1 && /^[^ \n]/ && !/\n/ { n++ } END { print n + 0 }' "$work/tty/out.plain")
seconds=$(awk -v a="$(cat "$work/tty/start")" -v b="$(cat "$work/tty/end")" 'BEGIN { printf "%.1f", b - a }')
limit=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 10 + 2 }')
[ "$rewrites" -ge 5 ] || fail "the status line was rewritten $rewrites times"
[ "$rewrites" -le "$limit" ] || fail "$rewrites rewrites of the status line in $seconds s"

# The log: no carriage return, and of the status texts only those whose
# words before the first number differ from the text before them.
grep -q $'\r' "$work/log/err" && fail "the log holds carriage returns"
sed -n 's/^status //p' "$work/log/transcript" | sed 's/[[:space:]]*$//' | awk '
  { key = $0; sub(/[0-9].*/, "", key); sub(/[[:space:]]*$/, "", key) }
  $0 != "" && key != last { print } { if ($0 != "") last = key }' >"$work/statuses"
grep -Fxf "$work/statuses" "$work/log/err" >"$work/logged" || true
cmp -s "$work/statuses" "$work/logged" ||
  fail "the log's status texts differ: $(diff "$work/statuses" "$work/logged" | head -10)"
all=$(grep -c '^status Finite-Element Modelling' "$work/log/transcript" || true)
once=$(grep -c '^Finite-Element Modelling' "$work/log/err" || true)
[ "$once" -ge 1 ] && [ "$((once * 5))" -lt "$all" ] || fail "the modelling count took $once of $all lines of the log"

# Off: nothing of it on the terminal, nothing in a file.
for want in "${shown[@]}"; do
  grep -qF -- "$want" "$work/ttyoff/out.lines" && fail "KALVORIN_ECHO=0 still shows: $want"
done
grep -q $'\r' "$work/ttyoff/out.plain" && fail "KALVORIN_ECHO=0 still rewrites a status line"
[ ! -s "$work/quiet/err" ] || fail "stderr in a file without KALVORIN_ECHO: $(head -5 "$work/quiet/err")"
echo "headless echo: ok ($rewrites rewrites of the status line in $seconds s on the terminal)"
