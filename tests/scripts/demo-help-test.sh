#!/usr/bin/env bash
# scripts/demo -h: the whole usage and nothing else, every option the demo takes named in it,
# before anything is installed or built.
set -uo pipefail
demo=$1
out=$(bash "$demo" -h 2>&1); got=$?
fail=0
[ "$got" = 0 ] || { echo "exit $got"; fail=1; }
for option in $(grep -oE '^ +(-[a-z]\|)?--[a-z-]+\)' "$demo" | grep -oE -- '--[a-z-]+'); do
  grep -qE -- "(^| )$option( |,|$)" <<<"$out" || { echo "the help does not name $option"; fail=1; }
done
grep -q 'set -euo' <<<"$out" && { echo "the help runs into the script"; fail=1; }
[ "$fail" = 0 ] || echo "$out"
exit $fail
