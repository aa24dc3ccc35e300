#!/usr/bin/env bash
# The Windows link tests under Wine against ombrix-irsim, a Linux program, on
# a pty. For each case: start the simulator with the case's faults behind a
# symlink that the Wine prefix names as COM12, run the matching tests of the
# Windows executable, then check what the simulator decoded and reported.
# Usage: wine_link_itest.sh <windows test executable> <ombrix-irsim>
set -uo pipefail
exe=$1
irsim=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ ! -x "$irsim" ]; then
  echo "skipped: $irsim is not built (build the linux preset first)"
  exit 77
fi
: "${WINEPREFIX:?run under scripts/with-wine.sh}"

port=12  # from 10 on the name is \\.\COM12
work=$(mktemp -d /tmp/ombrix-wine-link.XXXXXX)
link=$work/device
simpid=""
cleanup() {
  [ -n "$simpid" ] && kill "$simpid" 2>/dev/null
  "$root/scripts/wine-ports.sh" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$root/scripts/wine-ports.sh" "$port=$link" || { echo "FAIL: the prefix does not name COM$port"; exit 1; }

failures=0
run_case() {
  local name=$1 filter=$2 expect=$3 started=$SECONDS
  shift 3
  "$irsim" --link "$link" --log "$work/$name.jsonl" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  simpid=$!
  for _ in $(seq 100); do
    [ -L "$link" ] && break
    sleep 0.05
  done
  OMBRIX_SIM_PORT=$port wine "$exe" --gtest_color=no --gtest_filter="$filter" >"$work/$name.test" 2>&1
  local rc=$?
  kill -TERM "$simpid"
  wait "$simpid"
  local simrc=$?
  simpid=""
  local why=""
  [ $rc -eq 0 ] || why="the tests failed"
  grep -q '^\[  PASSED  \] 1 test' "$work/$name.test" || why="${why:-the test did not run}"
  [ $simrc -eq 0 ] || why="${why:-ombrix-irsim ended with $simrc}"
  [ "$(cat "$work/$name.out")" = "$expect" ] || why="${why:-ombrix-irsim decoded '$(cat "$work/$name.out")', not '$expect'}"
  grep -q 'violation:' "$work/$name.err" && why="${why:-ombrix-irsim saw a protocol violation}"
  if [ -z "$why" ]; then
    echo "PASS $name ($((SECONDS - started)) s)"
  else
    echo "FAIL $name ($((SECONDS - started)) s): $why"
    grep -v '^Sent [0-9]* bytes$' "$work/$name.test" | tail -40
    echo "--- ombrix-irsim:"
    cat "$work/$name.out" "$work/$name.err"
    failures=$((failures + 1))
  fi
}

run_case ports 'WineLink.EnumeratesTheMappedPortOnly' ''
run_case packed 'WineLink.PackedCodeDeviceFromConnectToClosed' 'press BREAK'
run_case sampler 'WineLink.SamplingDeviceGetsNoDollarAndASampledFrame' 'press A' --sampler
run_case vanish 'WineLink.DeviceThatVanishesInReadyIsSeenWithoutAWrite' 'press A' --sampler --vanish-after 1
run_case replug 'WineLink.ReturnedDeviceReachesReadyOnTheSamePort' 'press A' --vanish-after 1 --return-after 1
run_case power-cycle 'WineLink.ReturnedDeviceReachesReadyOnTheSamePort' 'press A' --silent-from frames \
  --power-cycle-after 1.5 --return-after 1
run_case quick-power-cycle 'WineLink.AQuickPowerCycleShowsAsAnotherDevice' 'press A' --silent-from frames \
  --power-cycle-after 2.5 --return-after 0.2
run_case split 'WineLink.SplitRepliesAfterGarbageStillReachReady' '' --split-replies --garbage 2
run_case split-after-two 'WineLink.SplitRepliesAfterGarbageStillReachReady' '' --split-replies --split-after 2
run_case silent 'WineLink.SilentHandshakeTimesOut' '' --silent-from handshake
# The README's Wine recipe, as a user without scripts/wine-ports.sh follows it:
# the port named with "wine reg add", the links made anew by a server restart.
wine reg add 'HKLM\Software\Wine\Ports' /v COM20 /d "$link" /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
port=20
run_case recipe 'WineLink.PackedCodeDeviceFromConnectToClosed' 'press BREAK'
[ $failures -eq 0 ]
