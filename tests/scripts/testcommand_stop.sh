#!/usr/bin/env bash
# The test command says "all tests passed" only after it ran to its end with
# every phase passing. A copy of scripts/test runs in a tree of its own whose
# steps are stubs (setup, cmake, ctest and the g++ build's test program pass
# at once; no fuzz target is built), first to its end, which must pass, then
# three times stopped by a signal (INT, TERM, HUP) that the build step sends
# to it: each stopped run must end with a failure line that names the signal
# and an exit code of 128 plus the signal's number, still print the phase
# times (the setup and the build among them), and run no later phase.
# Arguments: the build folder and the source folder.
set -euo pipefail
src=$(cd "$2" && pwd)
work=$(mktemp -d)
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit EXIT

root=$work/root
mkdir -p "$root/scripts" "$work/bin" "$work/build" "$work/gcc"
cp "$src/scripts/test" "$root/scripts/test"
# Each stub notes its call in $work/calls.
cat >"$root/scripts/setup" <<'EOF'
#!/usr/bin/env bash
echo setup >>"$STUB_CALLS"
EOF
cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
# The build step: the signal of the case goes to the test command that runs it.
if [ "${1:-}" = --build ]; then
  echo "build $2" >>"$STUB_CALLS"
  if [ -n "${STUB_SIGNAL:-}" ]; then kill -s "$STUB_SIGNAL" "$PPID"; fi
else
  echo configure >>"$STUB_CALLS"
fi
EOF
cat >"$work/bin/ctest" <<'EOF'
#!/usr/bin/env bash
echo ctest >>"$STUB_CALLS"
EOF
cat >"$work/gcc/kaltests" <<'EOF'
#!/usr/bin/env bash
echo "shard $GTEST_SHARD_INDEX" >>"$STUB_CALLS"
echo "[       OK ] Stub.Passes (0 ms)"
EOF
chmod +x "$root/scripts/setup" "$work/bin/cmake" "$work/bin/ctest" "$work/gcc/kaltests"

# Runs the copy with the signal $1 (empty: none) sent by its build step; the
# output goes to $work/out-<name>, the exit code to $status. The signals
# start at their defaults, whatever the caller ignores.
run() {
  local name=${1:-none}
  : >"$work/calls"
  status=0
  env --default-signal=INT,TERM,HUP PATH="$work/bin:$PATH" STUB_CALLS="$work/calls" STUB_SIGNAL="${1:-}" \
    KAL_TEST_BUILD="$work/build" KAL_TEST_GCC_BUILD="$work/gcc" KAL_TEST_JOBS=1 \
    bash "$root/scripts/test" >"$work/out-$name" 2>&1 </dev/null || status=$?
  out=$(cat "$work/out-$name")
}

# The phase lines of the times at the end, by name.
phased() { grep -Eq "^  $1 +[0-9]+ s\$" <<<"$out"; }

run
[ "$status" -eq 0 ] || fail "the run without a signal ended with exit code $status"
[ "$(tail -n 1 <<<"$out")" = "all tests passed" ] || fail "the run without a signal did not end with 'all tests passed'"
for p in setup build ctest gcc gcctest fuzz total; do phased "$p" || fail "the run without a signal printed no time of $p"; done
grep -qx "shard 0" "$work/calls" || fail "the run without a signal ran no test shard"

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
echo "the test command passes to its end and fails when a signal stops it"
