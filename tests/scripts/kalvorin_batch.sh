#!/usr/bin/env bash
# Batch files run by the kalvorin executable from the command line,
# headless on the real clock:
# - two jobs create their results files under the names of the batch file,
#   relative to the start folder; the damping growth that job 1 sets in its
#   optional block stays in force for job 2, which has no blocks; no box
#   waits for an answer, and the program closes itself at the end with exit
#   status 0;
# - three jobs, a data file that is missing, a cylinder data set and a line:
#   the first two end by an error after their causes, the line is inverted
#   into its results file, and the program exits with status 1.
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

# kalvorin with the batch file $1 from the start folder; its exit status in $status.
run() {
  status=0
  (cd "$work/start" && timeout -k 5 300 env -u DISPLAY -u WAYLAND_DISPLAY KALVORIN_BACKEND=headless \
    KALVORIN_HOME="$work/home" TMPDIR="$work/tmp" KALVORIN_TRANSCRIPT="$work/transcript-$1" \
    "$build/kalvorin" "$1" </dev/null >"$work/out-$1" 2>"$work/err-$1") || status=$?
  [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "$1: kalvorin waited until the time limit"
}

run jobs.bth
[ "$status" -eq 0 ] || fail "kalvorin ended with exit code $status"
t="$work/transcript-jobs.bth"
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

# Three jobs: a data file that is not there, a cylinder data set (39 Wenner
# resistances round a cylinder of 24 electrodes) and the line of the first
# run with its two iterations.
{
  printf 'Cylinder line\n1.0\n1\n39\n0\n0\nCylinder\n5.0\nNumber of electrodes\n24\nType\n1\n'
  for x in $(seq 0 20); do printf '%d.0,1.0,1.%02d\n' "$x" "$x"; done
  for x in $(seq 0 17); do printf '%d.0,2.0,0.%02d\n' "$x" "$((50 + x))"; done
  printf '0\n0\n0\n0\n0\n'
} >"$work/start/cylinder.dat"
{
  echo 3
  items "No data" "no such line.dat" "none.inv"
  items "Cylinder" "cylinder.dat" "cylinder.inv"
  items "Line" "line one.dat" "good.inv"
} >"$work/start/three.bth"
run three.bth
[ "$status" -eq 1 ] || fail "three jobs: kalvorin ended with exit code $status, not 1"
t="$work/transcript-three.bth"
grep -q '^messagebox' "$t" && fail "three jobs: a box waited for an answer: $(grep '^messagebox' "$t")"
# The line of each text drawn, in the order drawn.
line() { grep -n -F -- "$1" "$t" | head -n1 | cut -d: -f1; }
missing=$(line 'The following file could not be located!')
cylinder=$(line 'Cylinder data sets are inverted from the Inversion menu only.')
end1=$(line 'Batch file job 1 ended by an error.')
end2=$(line 'Batch file job 2 ended by an error.')
end3=$(line 'Batch file job 3 completed.')
[ -n "$missing" ] && [ -n "$end1" ] && [ "$missing" -lt "$end1" ] || fail "job 1 did not end by an error after its cause"
[ -n "$cylinder" ] && [ -n "$end2" ] && [ "$end1" -lt "$cylinder" ] && [ "$cylinder" -lt "$end2" ] ||
  fail "job 2 did not end by an error after its cause"
[ -n "$end3" ] && [ "$end2" -lt "$end3" ] || fail "job 3 did not complete"
grep -q -F -e 'xblock' -e 'Disc error' "$t" && fail "the cylinder set went to a layout: $(grep -F -e xblock -e 'Disc error' "$t")"
[ -f "$work/start/good.inv" ] || fail "no results file of job 3: $(ls "$work/start")"
grep -q 'ITERATION 2' "$work/start/good.inv" || fail "job 3's results file holds no second iteration"
for f in none.inv cylinder.inv; do
  [ -e "$work/start/$f" ] && fail "a failed job left $f"
done
echo "command-line batch runs: ok"
