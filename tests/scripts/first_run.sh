#!/usr/bin/env bash
# A user's first inversion, driven through the main window of the kalvorin
# executable headless on the real clock: read the example line (201), switch
# the topographic modelling off (543) and take finite differences (506),
# invert (501: the topography left out, the run ended at the iteration limit),
# save the window as a BMP image (552) and exit (205). The program must end
# by itself with exit code 0, having drawn on its main window when the
# inversion began (it was in front), and leave a results file that the
# tests' scanner reads whole with a falling misfit, and an image that holds
# the colours of the sections inside their places.
# Needs the support files of the fixture support80.
# Arguments: the build folder and the source folder.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit EXIT
main="2D Resistivity Inversion"

mkdir -p "$work/home" "$work/tmp"
for f in "$build"/support80/grad*.10 "$build"/support80/grad*.25; do
  [ -s "$f" ] || fail "support file $f missing (fixture.support80 writes them)"
  cp "$f" "$work/home/"
done
[ "$(ls "$work/home" | wc -l)" -eq 8 ] || fail "the fixture left $(ls "$work/home" | wc -l) support files, not 8"

# Message boxes in the order they come: the start notice, the reader's slope
# warning, "save the sorted data?" (No), the inversion's topography question
# (No), then one high-resistivity warning (go on) and its "continue
# checking?" (No); later boxes take their defaults.
cat >"$work/script" <<EOF
msgbox ok
msgbox ok
msgbox no
msgbox no
msgbox yes
msgbox no
menu "$main" 201
file $src/examples/field-rb2.dat
menu "$main" 543
dialog TopoDiaBox
click 1500
press 1
menu "$main" 506
dialog FemDiaBox
click 971
press 1
menu "$main" 501
file $work/first.inv
dialog IterDiaBox
press 2
menu "$main" 552
file $work/screen.bmp
menu "$main" 205
EOF

status=0
(cd "$work" && timeout -k 5 400 env -u DISPLAY -u WAYLAND_DISPLAY KALVORIN_BACKEND=headless \
  KALVORIN_HOME="$work/home" TMPDIR="$work/tmp" KALVORIN_SCRIPT="$work/script" \
  KALVORIN_TRANSCRIPT="$work/transcript" "$build/kalvorin" </dev/null >"$work/out" 2>"$work/err") || status=$?
t=$work/transcript
[ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "kalvorin waited until the time limit: $(tail -5 "$t")"
[ "$status" -eq 0 ] || fail "kalvorin ended with exit code $status"
grep -q '^note end of input' "$t" && fail "the program ran on to the end of its script instead of exiting"

# The commands as the transcript shows them.
grep -q '^open dialog \[Input 2D resistivity data file\] -> .*/examples/field-rb2.dat$' "$t" ||
  fail "201 did not read the example line"
grep -q '^dialog TopoDiaBox -> 1$' "$t" || fail "543 did not take its dialog"
grep -q '^dialog FemDiaBox -> 1$' "$t" || fail "506 did not take its dialog"
grep -q '^messagebox \[[^]]*\] Your data set has topography but.* -> 7$' "$t" ||
  fail "501 did not ask about the topography, or was not answered No"
grep -q '^dialog IterDiaBox -> ' "$t" || fail "the iteration limit was not asked"
grep -q "^save dialog \[Output BMP File\] -> $work/screen.bmp\$" "$t" || fail "552 did not ask for the image's name"

# The main window was in front when 501 began: the measured section is drawn
# on it after the results file is named, and no status line says that the
# data set is being inverted behind another window.
begin=$(grep -n '^save dialog \[File Name for Inversion Results\]' "$t" | head -n 1 | cut -d: -f1)
[ -n "$begin" ] || fail "501 did not ask for the results file's name"
firstiter=$(grep -n '^status Iteration 1 : RMS Error' "$t" | head -n 1 | cut -d: -f1)
[ -n "$firstiter" ] || fail "no first iteration on the status line"
sed -n "${begin},${firstiter}p" "$t" | grep -q "^text on $main at ([0-9]*,[0-9]*) colour #[0-9A-F]*: Meas.* Pseudosection\$" ||
  fail "501 drew no measured section on the main window (was it in front?)"
grep -q '^status Inverting data set' "$t" && fail "501 ran with another window in front"

# The results file: data part, header, blocks, trailer; the misfit falls.
[ -f "$work/first.inv" ] || fail "no results file"
"$build/checkresults" "$work/first.inv" >"$work/check" || fail "results file: $(cat "$work/check")"
grep -qx "title $(head -n 1 "$src/examples/field-rb2.dat" | tr -d '\r')" "$work/check" || fail "title: $(cat "$work/check")"
grep -qx 'data 636' "$work/check" || fail "data part: $(cat "$work/check")"
grep -qx 'iterations 5' "$work/check" || fail "iterations: $(cat "$work/check")"
# Its trailer names the program with the version the build gives (the
# project version), the one of the window title and Program Info.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "the build folder names no project version"
grep -q "^KALVORIN ver\. ${version//./\\.} for Linux" "$work/first.inv" ||
  fail "the trailer does not name KALVORIN ver. $version: $(grep -a 'KALVORIN' "$work/first.inv")"

# The image: the places of the three sections, from the texts the section
# set wrote on the main window after the last iteration - each section lies
# between its distance axis (the row of labels beginning with "0.0") and its
# title below it; the middle third of the axis is inside every section of a
# Wenner line. Each place must show several colours of the colour table.
[ -s "$work/screen.bmp" ] || fail "no image"
lastiter=$(grep -n '^status Iteration [0-9]* : RMS Error' "$t" | tail -n 1 | cut -d: -f1)
tail -n +"$lastiter" "$t" | sed -n "s/^text on $main at (\([0-9]*\),\([0-9]*\)) colour #[0-9A-F]*: \(.*\)\$/\1 \2 \3/p" \
  >"$work/texts"
awk '
  $3 == "0.0" && NF == 3 { axisy = $2; axisx = $1; axisend = $1; next }
  axisy != "" && $2 == axisy && $3 ~ /^[0-9.]+$/ && NF == 3 { if ($1 > axisend) axisend = $1; next }
  / (Pseudosection|Section)$/ && axisy != "" {
    third = int((axisend - axisx) / 3)
    printf "%d %d %d %d\n", axisx + third, axisy + 14, axisend - third, $2 - 2
    axisy = ""
  }' "$work/texts" | sort -u >"$work/places"
[ "$(wc -l <"$work/places")" -eq 3 ] ||
  fail "not three section places after the last iteration: $(cat "$work/places"); texts: $(cat "$work/texts")"
"$build/bmpcolours" "$work/screen.bmp" $(cat "$work/places") >"$work/colours" || fail "image: $(cat "$work/colours")"
[ "$(head -n 1 "$work/colours")" = "size 1280 984" ] || fail "image size: $(head -n 1 "$work/colours")"
while read -r l tp r b n; do
  [ "$n" -ge 3 ] || fail "only $n colours of the colour table in the section at $l,$tp-$r,$b"
done < <(tail -n +2 "$work/colours")
echo "first run: ok ($(tr '\n' ' ' <"$work/check")| colours per section: $(tail -n +2 "$work/colours" | awk '{print $5}' | tr '\n' ' '))"
