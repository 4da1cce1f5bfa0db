#!/usr/bin/env bash
# The test command says "all tests passed" only after it ran to its end with
# every phase passing, and a signal ends it with every process it started.
# A copy of scripts/test runs in a tree of its own whose steps are stubs
# (setup, cmake, ctest, the g++ build's test program and one fuzz target pass
# at once), first to its end, which must pass, then three times stopped by a
# signal (INT, TERM, HUP) that the build step sends to it: each stopped run
# must end with a failure line that names the signal and an exit code of 128
# plus the signal's number, still print the phase times (the setup and the
# build among them), and run no later phase. Then, in each phase in turn, the
# phase's stub hangs with children of its own (one in a process group of its
# own, as the shards' time limits are) and the run is sent TERM: it must end
# at once, and no process it started may outlive it.
# Arguments: the build folder and the source folder.
set -euo pipefail
src=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
# A failed case may leave the stubs' processes: they go with the work folder.
cleanup() {
  local status=$? left
  left=$(leftovers | cut -d' ' -f1)
  [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
  (exit "$status")
  kal_exit
}
trap cleanup EXIT

root=$work/root
mkdir -p "$root/scripts" "$work/bin" "$work/build" "$work/gcc"
cp "$src/scripts/test" "$root/scripts/test"
# Each stub notes its call in $work/calls. hang <phase>: in the phase that
# $STUB_HANG names, the stub starts two children that would run for minutes,
# one in a process group of its own, says it is ready and then waits itself.
cat >"$work/bin/hang" <<'EOF'
#!/usr/bin/env bash
[ "${STUB_HANG:-}" = "$1" ] || exit 0
timeout 300 sleep 300 &
sleep 300 &
touch "$STUB_READY"
exec sleep 300
EOF
cat >"$root/scripts/setup" <<'EOF'
#!/usr/bin/env bash
echo setup >>"$STUB_CALLS"
hang setup
EOF
cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
# The build step: the signal of the case goes to the test command that runs it.
if [ "${1:-}" = --build ]; then
  echo "build $2" >>"$STUB_CALLS"
  if [ "$2" = "$STUB_GCC" ]; then hang gcc; else hang build; fi
  if [ -n "${STUB_SIGNAL:-}" ]; then kill -s "$STUB_SIGNAL" "$PPID"; fi
else
  echo configure >>"$STUB_CALLS"
fi
EOF
cat >"$work/bin/ctest" <<'EOF'
#!/usr/bin/env bash
echo ctest >>"$STUB_CALLS"
hang ctest
EOF
cat >"$work/gcc/kaltests" <<'EOF'
#!/usr/bin/env bash
echo "shard $GTEST_SHARD_INDEX" >>"$STUB_CALLS"
[ "$GTEST_SHARD_INDEX" != 0 ] || hang gcctest
echo "[       OK ] Stub.Passes (0 ms)"
EOF
cat >"$work/build/fuzz_stub" <<'EOF'
#!/usr/bin/env bash
echo fuzz >>"$STUB_CALLS"
hang fuzz
echo "Done 1 runs in 0 second(s)"
EOF
chmod +x "$work/bin/hang" "$root/scripts/setup" "$work/bin/cmake" "$work/bin/ctest" "$work/gcc/kaltests" \
  "$work/build/fuzz_stub"

# Starts the copy in the background ($tc) with the signal $1 (empty: none)
# sent by its build step and the phase $2 (empty: none) hanging; the output
# goes to $outfile. The signals start at their defaults, whatever the caller
# ignores. Every process of the run carries the marker STUB_CALLS.
start() {
  local name=${1:-none}${2:+-$2}
  : >"$work/calls"
  rm -f "$work/ready"
  outfile=$work/out-$name
  env --default-signal=INT,TERM,HUP PATH="$work/bin:$PATH" STUB_CALLS="$work/calls" STUB_SIGNAL="${1:-}" \
    STUB_HANG="${2:-}" STUB_READY="$work/ready" STUB_GCC="$work/gcc" \
    KAL_TEST_BUILD="$work/build" KAL_TEST_GCC_BUILD="$work/gcc" KAL_TEST_JOBS=2 \
    bash "$root/scripts/test" >"$outfile" 2>&1 </dev/null &
  tc=$!
}
# Waits up to a minute for the run to end; its exit code goes to $status and
# its output to $out.
finish() {
  for _ in $(seq 1 600); do
    kill -0 "$tc" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$tc" 2>/dev/null; then
    kill -KILL "$tc"
    fail "the run $(basename "$outfile") did not end within a minute"
  fi
  status=0
  wait "$tc" || status=$?
  out=$(cat "$outfile")
}
# Runs the copy to its end with the signal $1 (empty: none) sent by its build step.
run() {
  start "${1:-}" ""
  finish
}
# The processes that carry the run's marker and still run (zombies have
# ended), one a line with its command.
leftovers() {
  local f pid line vars v
  for f in /proc/[0-9]*/environ; do
    pid=${f#/proc/}
    pid=${pid%/environ}
    { mapfile -d '' -t vars <"$f"; } 2>/dev/null || continue
    for v in "${vars[@]}"; do
      [ "$v" = "STUB_CALLS=$work/calls" ] || continue
      { read -r line <"/proc/$pid/stat"; } 2>/dev/null || break
      line=${line##*) }
      [ "${line%% *}" = Z ] || echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
      break
    done
  done
  return 0
}

# The phase lines of the times at the end, by name.
phased() { grep -Eq "^  $1 +[0-9]+ s\$" <<<"$out"; }

run
[ "$status" -eq 0 ] || fail "the run without a signal ended with exit code $status"
[ "$(tail -n 1 <<<"$out")" = "all tests passed" ] || fail "the run without a signal did not end with 'all tests passed'"
for p in setup build ctest gcc gcctest fuzz total; do phased "$p" || fail "the run without a signal printed no time of $p"; done
grep -qx "shard 0" "$work/calls" || fail "the run without a signal ran no test shard"
grep -qx fuzz "$work/calls" || fail "the run without a signal ran no fuzz target"

for sig in INT TERM HUP; do
  run "$sig"
  want=$((128 + $(kill -l "$sig")))
  [ "$status" -eq "$want" ] || fail "stopped by $sig: exit code $status, not $want"
  grep -q "all tests passed" <<<"$out" && fail "stopped by $sig, the run says all tests passed"
  [ "$(tail -n 1 <<<"$out")" = "the test command was stopped by SIG$sig (exit code $want)" ] ||
    fail "stopped by $sig, the run ends with '$(tail -n 1 <<<"$out")'"
  grep -q "^phase times" <<<"$out" || fail "stopped by $sig, the run printed no phase times"
  for p in setup build total; do phased "$p" || fail "stopped by $sig, the run printed no time of $p"; done
  grep -qx ctest "$work/calls" && fail "stopped by $sig in the build, the run went on to ctest"
done

# The phases in their order, each with the call of the stub of the phase after it.
phases=(setup build ctest gcc gcctest fuzz)
next=("build $work/build" ctest "build $work/gcc" "shard 0" fuzz "")
for k in "${!phases[@]}"; do
  p=${phases[$k]}
  start "" "$p"
  for _ in $(seq 1 600); do
    [ -e "$work/ready" ] && break
    kill -0 "$tc" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -e "$work/ready" ]; then
    finish
    fail "the stub of the $p phase never hung (exit code $status)"
  fi
  kill -TERM "$tc"
  finish
  [ "$status" -eq 143 ] || fail "stopped by TERM in the $p phase: exit code $status, not 143"
  [ "$(tail -n 1 <<<"$out")" = "the test command was stopped by SIGTERM (exit code 143)" ] ||
    fail "stopped by TERM in the $p phase, the run ends with '$(tail -n 1 <<<"$out")'"
  phased "$p" || fail "stopped by TERM in the $p phase, the run printed no time of it"
  if [ -n "${next[$k]}" ] && grep -qxF "${next[$k]}" "$work/calls"; then
    fail "stopped by TERM in the $p phase, the run went on to the next phase"
  fi
  left=$(leftovers)
  if [ -n "$left" ]; then
    kill -KILL $(cut -d' ' -f1 <<<"$left") 2>/dev/null || true
    fail "stopped by TERM in the $p phase, these processes of the run outlived it: $left"
  fi
done
echo "the test command passes to its end, fails when a signal stops it, and leaves no process behind"
