#!/usr/bin/env bash
# Names the COM ports of the Wine prefix in $WINEPREFIX: COM1..COM31 all point
# to the root directory, which no CreateFile opens as a port, except those
# given as N=PATH. Wine maps the machine's own serial devices (/dev/ttyS0 and
# the like) to the lowest free numbers at each start; with 1..31 taken they
# land beyond COM31, out of the program's reach. (An empty or missing path
# would take the number too, but Wine then hands out a handle for the port
# all the same.) Wine rewrites dosdevices/comN from this key when its server
# starts, so the server is restarted here.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
reg=$(mktemp /tmp/ombrix-ports.XXXXXX.reg)
trap 'rm -f "$reg"' EXIT
{
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
  for n in $(seq 1 31); do
    value=/
    for mapping in "$@"; do
      [ "${mapping%%=*}" = "$n" ] && value=${mapping#*=}
    done
    value=${value//\\/\\\\}
    value=${value//\"/\\\"}
    printf '"COM%d"="%s"\r\n' "$n" "$value"
  done
} >"$reg"
wine regedit /S "$reg" >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
