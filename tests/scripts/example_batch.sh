#!/usr/bin/env bash
# The example's batch job run as the README's run command runs it: the batch
# file written by scripts/examplejob with absolute names, then
# `kalvorin <batch file>` headless from another folder. The job inverts the
# line with its topography by finite elements; the program must close by
# itself with exit code 0 and leave a results file whose trailer holds the
# topography, whose misfit falls, and whose last model hangs below the
# ground of the line, following it. Without a screen the job does not sleep
# in the pauses that let a person read the window (about 20 s in all): its
# wall time exceeds the "Time taken" it reports by less than 3 s. A machine
# so busy that the work around the inversion (start, reading, model set-up)
# takes longer stretches the inversion as well, so there up to 30 % of the
# time taken is allowed: the 20 s of pauses still exceed that for any
# inversion under a minute, which is the case on an idle machine.
# Needs the support files of the fixture support80.
# Arguments: the build folder and the source folder.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit EXIT

mkdir -p "$work/home" "$work/tmp" "$work/elsewhere"
cp "$build"/support80/grad*.10 "$build"/support80/grad*.25 "$work/home/" || fail "support files missing"

batch=$("$src/scripts/examplejob" "$work/out")
[ "$batch" = "$work/out/field-rb2.bth" ] || fail "examplejob printed $batch"
grep -qx "$src/examples/field-rb2.dat" "$batch" || fail "the batch file does not name the example by its full path"
grep -qx "$work/out/field-rb2.inv" "$batch" || fail "the batch file does not name the results by their full path"

status=0
begin=$(date +%s.%N)
(cd "$work/elsewhere" && timeout -k 5 400 env -u DISPLAY -u WAYLAND_DISPLAY KALVORIN_BACKEND=headless \
  KALVORIN_HOME="$work/home" TMPDIR="$work/tmp" KALVORIN_TRANSCRIPT="$work/transcript" \
  "$build/kalvorin" "$batch" </dev/null >"$work/out.txt" 2>"$work/err") || status=$?
end=$(date +%s.%N)
t=$work/transcript
[ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "kalvorin waited until the time limit"
[ "$status" -eq 0 ] || fail "kalvorin ended with exit code $status"
grep -q '^messagebox' "$t" && fail "a box waited for an answer: $(grep '^messagebox' "$t")"
grep -q 'Batch file job 1 completed\.$' "$t" || fail "the job did not end: $(grep -v '^status' "$t" | tail -20)"
grep -q 'Topographical modeling is to be carried out\.$' "$t" || fail "the job did not model the topography"
taken=$(grep -o 'Time taken was [0-9.]* s' "$t" | head -n1 | awk '{print $4}')
[ -n "$taken" ] || fail "the job reported no time taken"
wall=$(awk -v a="$begin" -v b="$end" 'BEGIN{printf "%.1f", b - a}')
awk -v w="$wall" -v t="$taken" 'BEGIN{exit !(w - t < 3 || w - t < 0.3 * t)}' ||
  fail "the run took $wall s for $taken s of inversion: did it sleep in pauses?"
[ -z "$(ls "$work/elsewhere")" ] || fail "files left in the start folder: $(ls "$work/elsewhere")"

"$build/checkresults" "$work/out/field-rb2.inv" --topography >"$work/check" ||
  fail "results file: $(cat "$work/check")"
grep -qx 'iterations 5' "$work/check" || fail "iterations: $(cat "$work/check")"
grep -q '^trailer TOPO FINI' "$work/check" || fail "trailer: $(cat "$work/check")"
grep -q 'Finite-element method was used in forward modelling\.' "$work/out/field-rb2.inv" ||
  fail "the results file does not report finite elements"
echo "example batch job: ok ($(tr '\n' ' ' <"$work/check"))"
