#!/usr/bin/env bash
# End-to-end test of the input hold of an open box in the real SDL2 window
# under Xvfb, with kalvorin's own main window and its Display Sections Window
# (tests/programs/modalhold_e2e.cpp). Esc closes the display window, which
# asks whether its folder becomes the default output folder (the window is
# no longer shown by then: the main window and its menu bar are in sight
# behind the box). While that question is up, xdotool clicks the main menu
# bar's File and the main window beside the box and presses Alt+F, F10,
# Esc, q and Q: no menu opens, no command reaches the main window, and the
# screen stays exactly as it was, the question on it. A click on No answers
# it: the window is gone and its mode with it, and File > Read data file
# reaches the main window and opens its dialog (not the refusal of an active
# mode).
#
# Usage: sdl_modalhold_e2e.sh <build folder> <source folder>
# Fails (never skips) when the window cannot be driven.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$2

. "$(dirname "${BASH_SOURCE[0]}")/lib/xvfbstart.bash"
kal_xvfb 120 xvfb-run xdotool import compare convert timeout -- modalhold_e2e

work=$(mktemp -d)
pid=
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit_killing EXIT

. "$(dirname "${BASH_SOURCE[0]}")/lib/waitfor.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/xwindow.bash"

# The lines the program printed since the last one waitfor took.
since() { sed -n "$((pos + 1)),\$p" "$work/out.txt"; }

mkdir -p "$work/home" "$work/results"
# A support file that can be opened: the first paint then has no warning of missing ones.
: >"$work/home/gradpdi.10"
# Return answers the start notices and the display window's welcome box too.
startkalvorin display modalhold_e2e
waitfor ready
read -r _ backend _ <<<"$line"
[ "$backend" = sdl ] || fail "expected the SDL2 backend, got '$line'"
waitfor display
read -r _ filex filey <<<"$line"
# Return presses that came after the welcome box are gone before Esc.
sleep 0.5

# ---- Esc in the display window: its closing question ----
xdotool key Escape
waitfor 'box Default output directory'
read -r _ _ _ _ nox noy <<<"$line"
[ "$nox" -gt 0 ] || fail "the question has no No button: '$line'"
geometry
xdotool mousemove --sync $((X + 100)) $((Y + 300))
sleep 0.5
shoot "$work/before.png"

# ---- the main menu, the main window and the keys: nothing reaches them ----
xdotool mousemove --sync $((X + filex)) $((Y + filey)) click 1
sleep 0.3
xdotool mousemove --sync $((X + 100)) $((Y + 300)) click 1
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key F10 Escape q Q
sleep 1
shoot "$work/after.png"
reached=$(since | grep -E '^(menu|command|nobox|closed)' || true)
[ -z "$reached" ] || fail "while the question was up the program did: $reached"
diff=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
if [ "$diff" != "0" ]; then
  keepshot "$work/before.png"
  keepshot "$work/after.png"
  fail "the screen changed in $diff pixels while the question was up (screenshots kept in $build/e2e-failure)"
fi

# ---- No answers it; the main menu's commands work again ----
xdotool mousemove --sync $((X + nox)) $((Y + noy)) click 1
waitfor nobox
waitfor closed
[ "$line" = "closed mode 0" ] || fail "after the question the program says '$line'"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key r
waitfor command
[ "$line" = "command 201 mode 0" ] || fail "File > Read data file gave '$line'"
waitfor box
case "$line" in
  "box Message "*) fail "File > Read data file was refused: '$line'" ;;
esac
xdotool key Escape
waitfor nobox

endbysigint "the program"
echo "sdl modal hold end-to-end: ok"
