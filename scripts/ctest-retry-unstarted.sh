#!/usr/bin/env bash
# Runs ctest with the given arguments once. A failed test is run again (up to
# twice) only when it never started: no output at all and an exit within
# 50 ms, which is how Wine now and then drops a process while many start at
# once. Each retry is printed; a test that failed with output fails at once.
#   scripts/ctest-retry-unstarted.sh --preset windows -j 4
set -uo pipefail
junit=$(mktemp)
trap 'rm -f "$junit" "$junit".*' EXIT

ctest "$@" --output-junit "$junit"
status=$?
[ $status -eq 0 ] && exit 0

# The failed tests that never started, one name a line.
unstarted() {
  python3 - "$1" <<'PY'
import sys
import xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") != "fail" and case.find("failure") is None:
        continue
    out = "".join((e.text or "") for e in case.iter("system-out"))
    if out.strip() == "" and float(case.get("time", "1")) < 0.05:
        print(case.get("name"))
PY
}

mapfile -t retry < <(unstarted "$junit")
mapfile -t failed < <(python3 - "$junit" <<'PY'
import sys
import xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") == "fail" or case.find("failure") is not None:
        print(case.get("name"))
PY
)
if [ ${#failed[@]} -eq 0 ] || [ ${#retry[@]} -ne ${#failed[@]} ]; then
  echo "ctest: failed for real (output, or longer than 50 ms): not retried" >&2
  exit 1
fi
for name in "${retry[@]}"; do
  ok=no
  for attempt in 1 2; do
    echo "ctest: $name did not start (no output, exit within 50 ms); running it again ($attempt of 2)"
    if ctest "$@" -R "^${name}\$" --output-junit "$junit.$attempt"; then ok=yes; break; fi
    mapfile -t again < <(unstarted "$junit.$attempt")
    [ ${#again[@]} -eq 1 ] || break  # it started and failed: that is real
  done
  [ $ok = yes ] || exit 1
done
exit 0
