#!/usr/bin/env bash
# Runs without a display, as on a server or in CI without Xvfb:
# - vorandel with neither DISPLAY nor WAYLAND_DISPLAY set and no
#   KALVORIN_BACKEND runs headless from its script, says so on standard
#   error, writes the eight support files and its closing report, and never
#   waits for input that cannot come;
# - the same with a DISPLAY that cannot be opened, where SDL falls back to a
#   video driver that draws nowhere;
# - SDL_VIDEODRIVER=offscreen named by the caller still gives the SDL backend.
# Every run is bounded by a time limit; hitting it fails the test.
# Arguments: the build folder and the source folder.
set -euo pipefail
build=$1
work=$(mktemp -d)
pid=
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit_killing EXIT

script=$2/tests/fixtures/vorandel_150.script

# vorandel with the environment changes given as arguments; $1 names the run.
# A headless run of 150 electrodes takes seconds: the limit only catches a wait.
runvorandel() {
  local what=$1
  shift
  local home="$work/home-$what"
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u KALVORIN_BACKEND -u SDL_VIDEODRIVER "$@" \
    KALVORIN_HOME="$home" KALVORIN_SCRIPT="$script" KALVORIN_TRANSCRIPT="$work/transcript-$what" \
    timeout -k 5 120 "$build/vorandel" </dev/null >"$work/out-$what" 2>"$work/err-$what" || status=$?
  [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "$what: vorandel waited until the time limit"
  [ "$status" -eq 0 ] || { cat "$work/err-$what" >&2; fail "$what: vorandel ended with exit code $status"; }
  grep -q "running without a screen" "$work/err-$what" || fail "$what: no line saying it runs without a screen"
  for name in gradwen.10 gradwen.25 graddip.10 graddip.25 gradtwo.10 gradtwo.25 gradpdi.10 gradpdi.25; do
    [ -s "$home/$name" ] || fail "$what: $name was not written"
  done
  grep -q '^messagebox \[Message\] VORANDEL calculations completed\.' "$work/transcript-$what" ||
    fail "$what: no closing report in the transcript"
}

runvorandel "no display"
[ "$(cat "$work/err-no display")" = \
  "kalvorin: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running without a screen" ] ||
  fail "no display: standard error was: $(cat "$work/err-no display")"

# A display name nothing answers to; an empty runtime folder keeps SDL from
# finding a Wayland compositor by its default socket name. SDL has opened
# libdbus by then, whose buffers leak checking cannot tell apart (as in the
# window test).
mkdir -m 700 "$work/runtime"
runvorandel "unreachable display" DISPLAY=:86421 XDG_RUNTIME_DIR="$work/runtime" ASAN_OPTIONS=detect_leaks=0

# ---- the SDL backend asked for by name, without a display ----
[ -x "$build/platui_e2e" ] || fail "$build/platui_e2e was not built (is libsdl2-dev installed?)"
: >"$work/out"
env -u DISPLAY -u WAYLAND_DISPLAY -u KALVORIN_BACKEND SDL_VIDEODRIVER=offscreen KALVORIN_HOME="$work/home-sdl" \
  ASAN_OPTIONS="detect_leaks=0" "$build/platui_e2e" "$work" 320x240 >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 300); do
  grep -q '^ready' "$work/out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ "$(grep -m1 '^ready' "$work/out")" = "ready sdl 320 240" ] ||
  { cat "$work/out" "$work/err" >&2; fail "SDL_VIDEODRIVER=offscreen did not give the SDL backend"; }
# Nothing can click its window: Ctrl+C ends it.
kill -INT "$pid"
rc=0
wait "$pid" || rc=$?
pid=
[ "$rc" -eq 130 ] || fail "SIGINT ended the offscreen SDL run with code $rc, not 130"

echo "runs without a display: ok"
