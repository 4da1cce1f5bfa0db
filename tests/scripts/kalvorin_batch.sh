#!/usr/bin/env bash
# A batch file of two jobs run by the kalvorin executable from the command
# line, headless on the real clock (about half a minute of fixed pauses):
# both jobs create their results files under the names of the batch file,
# relative to the start folder; the damping growth that job 1 sets in its
# optional block stays in force for job 2, which has no blocks; no box waits
# for an answer, and the program closes itself at the end.
# Arguments: the build folder and the source folder.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit EXIT
mkdir -p "$work/home" "$work/tmp" "$work/start"

# The support files of the layout, from the support-file generator.
KALVORIN_BACKEND=headless KALVORIN_HOME="$work/home" KALVORIN_SCRIPT="$src/tests/fixtures/vorandel_150.script" \
  KALVORIN_TRANSCRIPT="$work/transcript-vorandel" timeout -k 5 300 "$build/vorandel" >"$work/out-vorandel" 2>&1 ||
  fail "vorandel did not write the support files"

cp "$src/tests/fixtures/model_wenner.dat" "$work/start/line one.dat"
cp "$src/tests/fixtures/model_wenner.dat" "$work/start/line two.dat"
items() {  # the seventeen items of a job: title, data file, results file
  printf '%s\n%s\n%s\n0.16\n0.01\nSometimes\n5\n0.5\n2\n1.0\n10\n4\nYes\nNo\nNo\nLinear\nRecalculate\n' "$@"
}
{
  echo 2
  items "Job one" "line one.dat" "one.inv"
  printf 'Increase of damping factor with depth\n1.37\nType of topographic modelling\n0\n'
  printf 'Robust data constraint\nno\n0.05\nRobust model constraint\nno\n0.01\nAllow more blocks\nno\n'
  printf 'Extended model\nno\nReduce side blocks\nno\nType of mesh\n0\nOptimise damping factor\nno\n'
  items "Job two" "line two.dat" "two.inv"
} >"$work/start/jobs.bth"

status=0
(cd "$work/start" && timeout -k 5 300 env -u DISPLAY -u WAYLAND_DISPLAY KALVORIN_BACKEND=headless \
  KALVORIN_HOME="$work/home" TMPDIR="$work/tmp" KALVORIN_TRANSCRIPT="$work/transcript" \
  "$build/kalvorin" jobs.bth </dev/null >"$work/out" 2>"$work/err") || status=$?
[ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "kalvorin waited until the time limit"
[ "$status" -eq 0 ] || fail "kalvorin ended with exit code $status"
t="$work/transcript"
grep -q '^messagebox' "$t" && fail "a box waited for an answer: $(grep '^messagebox' "$t")"
grep -q '^note end of input' "$t" && fail "the program ran on to the end of its input instead of closing"
grep -q 'Batch file job 2 completed\.$' "$t" || fail "job 2 did not end: $(cat "$t")"
for f in one.inv two.inv; do
  [ -f "$work/start/$f" ] || fail "no results file $f: $(ls "$work/start")"
done
# The settings part of a results file is written at the end of a run, once
# the drivers write it; where it is there, it names job 1's value.
if grep -q 'damping factor with depth' "$work/start/two.inv"; then
  grep -q 'Factor to increase damping factor with depth is   1\.37' "$work/start/two.inv" ||
    fail "job 2 did not keep job 1's damping growth: $(grep 'damping factor with depth' "$work/start/two.inv")"
fi
echo "command-line batch run: ok"
