#!/usr/bin/env bash
# A kill -9 of kalvorin during the first iteration of a batch job leaves the
# results name as it was. The example line's job (72 electrodes, by finite
# elements, one worker thread so that its first iteration lasts) is run
# headless twice and killed as soon as its data part waits in the work file
# beside the results name: over an older results file, which must stay
# byte for byte with its mode, and where no file stood, where none may
# appear. The name must not change before the work file is seen.
# Needs the support files of the fixture support80.
# Arguments: the build folder and the source folder.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
pid=
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit_killing EXIT

mkdir -p "$work/home" "$work/tmp"
cp "$build"/support80/grad*.10 "$build"/support80/grad*.25 "$work/home/" || fail "support files missing"
batch=$("$src/scripts/examplejob" "$work/out")
results=$work/out/field-rb2.inv
title=$(head -n1 "$src/examples/field-rb2.dat" | tr -d '\r')

# The work file of the results name with its data part, once there.
workfile() { find "$work/out" -maxdepth 1 -name '.field-rb2.inv.*.part' -size +0 -print -quit; }

# Starts the job, waits for its data part beside the name and kills the
# program; $1 names the run. Fails when the name changes first or the
# program ends without the work file having been seen.
killatdatapart() {
  local what=$1 before part=
  before=$(stat -c '%s %Y %a' "$results" 2>/dev/null || echo none)
  env -u DISPLAY -u WAYLAND_DISPLAY KALVORIN_BACKEND=headless KALVORIN_THREADS=1 KALVORIN_HOME="$work/home" \
    TMPDIR="$work/tmp" KALVORIN_TRANSCRIPT="$work/transcript-$what" \
    "$build/kalvorin" "$batch" </dev/null >"$work/out-$what" 2>"$work/err-$what" &
  pid=$!
  for _ in $(seq 1 3000); do
    part=$(workfile)
    [ -n "$part" ] && break
    [ "$(stat -c '%s %Y %a' "$results" 2>/dev/null || echo none)" = "$before" ] ||
      fail "$what: the results name changed before the data part waited beside it"
    kill -0 "$pid" 2>/dev/null || fail "$what: kalvorin ended before its data part waited beside the name"
    sleep 0.05
  done
  [ -n "$part" ] || fail "$what: no data part beside the name within the time limit"
  # Held at once, so that the file seen is the one the kill finds.
  kill -STOP "$pid" 2>/dev/null || fail "$what: kalvorin ended as its data part was seen"
  [[ "$(head -n1 "$part")" == *"$title"* ]] || fail "$what: the work file does not hold the data part"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  # The killed run's work file, which the next write of the name would
  # remove: the next run must not be taken for having written it.
  rm -f "$part"
}

# Over an older results file.
printf 'Results of an earlier run\r\n' >"$results"
chmod 640 "$results"
cp -p "$results" "$work/older"
killatdatapart older
cmp -s "$results" "$work/older" || fail "older: the results file is not the older one"
[ "$(stat -c %a "$results")" = 640 ] || fail "older: the results file's mode changed"

# Where no file stood.
rm -f "$results"
killatdatapart none
[ -e "$results" ] && fail "none: a results file appeared: $(head -c 200 "$results")"
echo "results file after kill -9 in the first iteration: ok"
