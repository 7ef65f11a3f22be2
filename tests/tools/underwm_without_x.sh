#!/usr/bin/env bash
# under-wm.sh where no X server starts (an Xvfb that fails as one without a display does): the test
# program does not run, the reason is told, and the exit code is 77, which CTest shows as a skipped
# test; in CI (CI=true) the same is a failure (1). Run as: underwm_without_x.sh <under-wm.sh>
set -u
underwm=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '#!/bin/sh\necho "(EE) Fatal server error: no screens found" >&2\nexit 1\n' >"$dir/Xvfb"
chmod +x "$dir/Xvfb"
status=0
for ci in "" true; do
  rm -f "$dir/ran"
  out=$(CI="$ci" PATH="$dir:$PATH" bash "$underwm" 640x480 touch "$dir/ran" 2>&1)
  rc=$?
  want=77
  [ "$ci" = true ] && want=1
  if [ "$rc" != "$want" ]; then
    echo "CI='$ci': exit code $rc instead of $want; it said: $out"
    status=1
  fi
  if [ -e "$dir/ran" ]; then
    echo "CI='$ci': the test program ran without an X server"
    status=1
  fi
  case "$out" in
    *"no X server could be started"*"no screens found"*) ;;
    *) echo "CI='$ci': the reason is not told: $out"; status=1 ;;
  esac
done
exit $status
