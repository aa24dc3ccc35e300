#!/usr/bin/env bash
# Runs a command with DISPLAY set to a fresh Xvfb server on a free display
# number (chosen by the server itself, so parallel runs cannot collide). The
# server is stopped afterwards. OMBRIX_XVFB_SCREEN sets the screen geometry.
# No auto-repeat (-r): on a loaded machine a key that xdotool presses can stay
# down past the repeat delay before its release comes, and would type twice.
set -euo pipefail
screen=${OMBRIX_XVFB_SCREEN:-1024x768x24}
fifo_dir=$(mktemp -d /tmp/ombrix-xvfb.XXXXXX)
mkfifo "$fifo_dir/displayfd"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -r 3>"$fifo_dir/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"; }
trap cleanup EXIT
read -r display <"$fifo_dir/displayfd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
"$@"
