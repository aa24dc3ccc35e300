#!/usr/bin/env bash
# Names the COM ports of the Wine prefix in $WINEPREFIX: COM1..COM31 all point
# to the root directory, which no CreateFile opens as a port, except those
# given as N=PATH. Wine maps the machine's own serial devices (/dev/ttyS0 and
# the like) to the lowest free numbers at each start; with 1..31 taken they
# land beyond COM31, out of the program's reach. (An empty or missing path
# would take the number too, but Wine then hands out a handle for the port
# all the same.) Wine rewrites dosdevices/comN from this key when it next
# starts, so the server is restarted here and Wine started once; the script
# returns when every dosdevices/comN reads back as asked, and fails, naming
# the port, when Wine does not write it.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
declare -A wanted
for n in $(seq 1 31); do
  wanted[$n]=/
  for mapping in "$@"; do
    [ "${mapping%%=*}" = "$n" ] && wanted[$n]=${mapping#*=}
  done
done
reg=$(mktemp /tmp/ombrix-ports.XXXXXX.reg)
trap 'rm -f "$reg"' EXIT
{
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
  for n in $(seq 1 31); do
    value=${wanted[$n]//\\/\\\\}
    value=${value//\"/\\\"}
    printf '"COM%d"="%s"\r\n' "$n" "$value"
  done
} >"$reg"
wine regedit /S "$reg" >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
# A persistent server, and Wine's services started detached from our output
# (a process they start must not hold a caller's pipe open); that start
# writes the links.
wineserver -p </dev/null >/dev/null 2>&1 || { echo "wine-ports: no Wine server starts for $WINEPREFIX" >&2; exit 1; }
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
# Read back: Wine writes the links while it starts, which may end after the
# command above has returned.
deadline=$((SECONDS + 120))
for n in $(seq 1 31); do
  while [ "$(readlink "$WINEPREFIX/dosdevices/com$n" 2>/dev/null)" != "${wanted[$n]}" ]; do
    if [ $SECONDS -ge $deadline ]; then
      echo "wine-ports: COM$n of $WINEPREFIX reads \"$(readlink "$WINEPREFIX/dosdevices/com$n" 2>/dev/null)\", not \"${wanted[$n]}\", 120 s after Wine started" >&2
      exit 1
    fi
    sleep 0.1
  done
done
