#!/usr/bin/env bash
# End-to-end run of the vorandel executable headless: a script chooses 150
# electrodes in the dialog and starts the calculation; the eight support files
# must be complete and the closing report must say so.
# Arguments: the build folder and the source folder.
set -euo pipefail
build=$1
script=$2/tests/fixtures/vorandel_150.script
work=$(mktemp -d)
. "$(dirname "${BASH_SOURCE[0]}")/lib/report.bash"
trap kal_exit EXIT

status=0
KALVORIN_BACKEND=headless KALVORIN_HOME="$work/home" KALVORIN_SCRIPT="$script" \
  KALVORIN_TRANSCRIPT="$work/transcript" "$build/vorandel" >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 0 ]; then
  echo "vorandel ended with exit code $status"
  exit 1
fi

# Sizes for 150 electrodes: 8 + 4 x 25 + 24 layers x records x 180 x 4 bytes.
fail=0
for entry in gradwen.10:2246508 gradwen.25:2246508 graddip.10:1244268 graddip.25:1244268 \
             gradtwo.10:1123308 gradtwo.25:1123308 gradpdi.10:1330668 gradpdi.25:1330668; do
  name=${entry%%:*}
  want=${entry#*:}
  have=$(stat -c %s "$work/home/$name" 2>/dev/null || echo missing)
  if [ "$have" != "$want" ]; then
    echo "$name: size $have, expected $want"
    fail=1
  fi
done
extra=$(ls "$work/home" | grep -cv '^grad\(wen\|dip\|two\|pdi\)\.\(10\|25\)$' || true)
if [ "$extra" -ne 0 ]; then
  echo "unexpected files left:"; ls -l "$work/home"
  fail=1
fi
if ! grep -q '^messagebox \[Message\] VORANDEL calculations completed\.\\nTime taken was [0-9]*\.0 seconds\.' "$work/transcript"; then
  echo "no completion report in the transcript:"; grep '^messagebox' "$work/transcript" || true
  fail=1
fi
exit $fail
