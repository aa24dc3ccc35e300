#!/usr/bin/env bash
# Runs a command with a fresh, temporary Wine prefix that is removed afterwards.
set -euo pipefail
# Windowed tests need an X display; without one, the whole run gets its own Xvfb.
if [ -z "${DISPLAY:-}" ]; then
  exec "$(dirname "$0")/with-xvfb.sh" "$0" "$@"
fi
prefix=$(mktemp -d /tmp/ombrix-wine.XXXXXX)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$prefix"; }
trap cleanup EXIT
wineboot --init >/dev/null 2>&1 || true
wineserver -w 2>/dev/null || true
# Keep Wine's own serial ports (a real UART among them) out of COM1..COM31.
# This leaves one persistent server with Wine's services running, detached
# from our output: processes that a test would otherwise start keep the
# test's output pipe open after it ends, and CTest waits for it.
"$(dirname "$0")/wine-ports.sh"
# The desktop too.
wine rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null || true
"$@"
