#!/usr/bin/env bash
# End-to-end check of the real main window under an X server: start-up frame,
# keys and characters, mouse events, close requests, exposure, fatal errors.
# Usage: tavn_e2e.sh PROBE [RUNNER]   (RUNNER is e.g. wine for the .exe)
set -u
probe=$1
runner=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

# The checks move the focus and type into it: they run on an X server of their
# own, and the Windows build in a Wine prefix of its own on that server.
if [ -z "${OMBRIX_TAVN_E2E_DISPLAY:-}" ]; then
  export OMBRIX_TAVN_E2E_DISPLAY=1
  unset DISPLAY
  if [ -n "$runner" ]; then
    exec "$here/../../scripts/with-xvfb.sh" "$here/../../scripts/with-wine.sh" bash "$0" "$@"
  fi
  exec "$here/../../scripts/with-xvfb.sh" bash "$0" "$@"
fi

work=$(mktemp -d /tmp/ombrix-tavn-e2e.XXXXXX)
out=$work/out
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${cover:-}" ] && kill "$cover" 2>/dev/null
  [ -n "${other:-}" ] && kill "$other" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# The probe's output without carriage returns (Windows' text-mode console).
lines() { tr -d '\r' <"$out"; }

# Waits up to 10 s for the probe to end, then kills it; sets status.
reap() {
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=killed
  else
    wait "$pid"; status=$?
  fi
  pid=
}

run_probe() { if [ -n "$runner" ]; then exec "$runner" "$probe" "$@"; else exec "$probe" "$@"; fi; }

# Waits until the output has at least N lines matching a pattern.
wait_lines() {
  local pattern=$1 count=$2 seconds=${3:-20}
  for _ in $(seq $((seconds * 20))); do
    [ "$(lines | grep -c -- "$pattern")" -ge "$count" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  [ "$(lines | grep -c -- "$pattern")" -ge "$count" ]
}

# Waits for a line matching a pattern after line N.
wait_after() {
  local pattern=$1 mark=$2 seconds=${3:-20}
  for _ in $(seq $((seconds * 20))); do
    lines | tail -n +"$((mark + 1))" | grep -q -- "$pattern" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  lines | tail -n +"$((mark + 1))" | grep -q -- "$pattern"
}

# Gives the main window the focus: Wine activates a window it is not managed
# for only on a click.
focus_main() {
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  if [ -n "$runner" ]; then xdotool mousemove --window "$win" 320 240 click 1; fi
  sleep 0.3
}

# The key and char lines after line N, as "key 12 char 97 ...".
events_after() { lines | tail -n +"$(($1 + 1))" | awk '$1 == "key" || $1 == "char" { printf "%s %s ", $1, $2 }'; }

expect_events() {  # name, line mark, expected
  local got
  got=$(events_after "$2")
  if [ "$got" = "$3" ]; then ok "$1"; else fail "$1: expected '$3', got '$got'"; fi
}

cd "$work"
run_probe >"$out" 2>&1 &
pid=$!

if ! wait_lines '^frame' 1 60; then
  echo "probe output:"; cat "$out"
  fail "the window did not open"
  exit 1
fi
lines | grep -q '^frame 640 480 nonwhite 0$' && ok "first frame is white (640 x 480)" || fail "first frame: $(lines | grep '^frame')"
lines | grep -q '^Depth Bits: ' && lines | grep -q '^Stencil Bits: ' && ok "depth and stencil sizes printed" ||
  fail "no depth/stencil lines"

cwd=$(lines | sed -n 's/^cwd //p' | tr '\\' /)
case "$cwd" in */tests/window) ok "working directory is the program's" ;; *) fail "working directory: $cwd" ;; esac

win=$(xdotool search --sync --onlyvisible --name '^Ombrix$' | head -n1)
[ -n "$win" ] || { fail "no window named Ombrix"; exit 1; }
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 0.5

# The program icon (MAINICON in the .exe) reaches the X window.
xprop -id "$win" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (32 x 32)' && ok "window carries the program icon" ||
  fail "no 32 x 32 icon on the window"

# The presented frame, as the screen shows it.
if import -window "$win" "$work/shot.png" 2>/dev/null; then
  read -r w h minimum < <(convert "$work/shot.png" -format '%w %h %[min]\n' info:)
  if [ "$w" = 640 ] && [ "$h" = 480 ] && [ "$minimum" = "$(convert xc:white -format '%[max]' info:)" ]; then
    ok "screenshot of the client area is white"
  else
    fail "screenshot: ${w}x${h}, darkest value $minimum"
  fi
else
  fail "no screenshot"
fi

mark=$(lines | wc -l)
xdotool key --delay 40 a shift+a Tab ctrl+c Return BackSpace Escape alt+a F10
wait_lines '^key 48 ' 1
expect_events "keys and characters" "$mark" \
  "key 12 char 97 key 58 key 12 char 65 key 56 char 9 key 59 key 14 char 3 key 57 char 13 key 55 char 8 key 38 char 27 key 60 key 12 key 48 "

# The first line for key N after line MARK, once the probe reported it.
key_line_after() {
  wait_after "^key $1 " "$2"
  lines | tail -n +"$(($2 + 1))" | grep -m1 "^key $1 "
}

# Key states are read when the probe handles the key, which on a busy machine
# can be after a quick release: the modifier stays down until the key is seen.
held_chord() {  # modifier, key, key number
  local mark
  mark=$(lines | wc -l)
  xdotool keydown "$1" key "$2"
  key_line_after "$3" "$mark"
  xdotool keyup "$1"
}
got=$(held_chord shift a 12)
case "$got" in "key 12 A held=1 shift=1 lshift=1 rshift=0 ctrl=0 "*) ok "Shift held during Shift+A" ;;
  *) fail "key states during Shift+A: '$got'" ;; esac
got=$(held_chord ctrl c 14)
case "$got" in "key 14 C held=1 shift=0 lshift=0 rshift=0 ctrl=1 lctrl=1 "*) ok "Ctrl held during Ctrl+C" ;;
  *) fail "key states during Ctrl+C: '$got'" ;; esac

# Text beyond ASCII: UTF-16 units in both builds, also outside the ANSI code
# page (the Windows pump takes WM_CHAR in its Unicode form).
mark=$(lines | wc -l)
xdotool type --delay 60 "$(printf '\xc3\xa9\xe3\x81\x82')"
wait_lines '^char 12354$' 1; sleep 0.3
expect_events "non-ASCII characters" "$mark" "char 233 char 12354 "

# Alt+F4 is not a key for the program but a close request, which is refused.
mark=$(lines | wc -l)
xdotool key alt+F4
wait_lines '^close 1$' 1 && ok "Alt+F4 asks to close" || fail "Alt+F4 made no close request"
sleep 0.2
events_after "$mark" | grep -q 'key 42 ' && fail "Alt+F4 queued F4" || ok "Alt+F4 queued no F4"
kill -0 "$pid" 2>/dev/null && ok "refused close keeps the window" || fail "the probe ended after a refused close"

# The close box: a refused request again.
python3 "$here/x_close_request.py" "$win"
wait_lines '^close 2$' 1 && ok "close box asks the handler again" || fail "close box made no request"

# Mouse events in client coordinates; wheel notches as keys.
mark=$(lines | wc -l)
xdotool mousemove --window "$win" 100 50
sleep 0.2
xdotool click 1 click 3 click 2 click 4 click 5
wait_lines '^key 100 ' 1
got=$(lines | tail -n +"$((mark + 1))" | awk '$1 == "mouse" { print $2, $3, $4, $5, $6, $7 } $1 == "key" { print "key", $2 }' | tr '\n' ';')
want="7 0 0 0 100 50;1 1 0 0 100 50;2 0 0 0 100 50;5 0 0 1 100 50;6 0 0 0 100 50;3 0 1 0 100 50;4 0 0 0 100 50;key 99;key 100;"
[ "$got" = "$want" ] && ok "mouse events and wheel" || fail "mouse: expected '$want', got '$got'"

# An empty mouse queue reads the cursor now.
xdotool mousemove --window "$win" 200 150
sleep 0.2
xdotool key F2
wait_lines '^cursor ' 1 && lines | grep -q '^cursor 0 0 0 0 200 150$' && ok "cursor read from an empty queue" ||
  fail "cursor: $(lines | grep '^cursor')"

# Exposure once the window is uncovered.
exposes=$(lines | grep -c '^expose$')
xmessage -geometry 640x480+0+0 -name ombrix-cover "cover" >/dev/null 2>&1 &
cover=$!
xdotool search --sync --onlyvisible --classname ombrix-cover >/dev/null 2>&1
sleep 0.5
kill "$cover"; wait "$cover" 2>/dev/null; cover=
wait_lines '^expose$' $((exposes + 1)) && ok "exposure after uncover" || fail "no exposure after uncover"

# Linux: SIGINT is a close request too. Under Wine the close box again.
if [ -n "$runner" ]; then python3 "$here/x_close_request.py" "$win"; else kill -INT "$pid"; fi
wait_lines '^close 3$' 1 && ok "third request refused" || fail "no third close request"
sleep 0.2
kill -0 "$pid" 2>/dev/null || fail "the probe ended after the third request"

# Key states only while the window is in front.
xmessage -geometry 200x100+700+0 -name ombrix-other "other" >/dev/null 2>&1 &
other=$!
other_win=$(xdotool search --sync --onlyvisible --classname ombrix-other | head -n1)
mark=$(lines | wc -l)
xdotool windowfocus --sync "$other_win"
xdotool keydown shift
sleep 0.5
lines | tail -n +"$((mark + 1))" | grep -q '^state shift 1' && fail "Shift read as held while another window is in front" ||
  ok "Shift not held while another window is in front"
focus_main
wait_after '^state shift 1$' "$mark" 5 && ok "Shift held once the window is in front" || fail "Shift not seen after focus"
xdotool keyup shift
sleep 0.3
events_after "$mark" | grep -q 'key 58 ' && fail "focus with Shift held queued a Shift key-down" ||
  ok "no key-down for a modifier held before focus"
kill "$other"; wait "$other" 2>/dev/null; other=

# The fourth request is granted: the window goes and the process ends with 0.
python3 "$here/x_close_request.py" "$win"
wait_lines '^close 4$' 1
reap
[ "$status" = 0 ] && ok "granted close ends with status 0" || fail "granted close: status $status"

cp "$out" "$work/main-run"

# Linux: a second exit signal ends the program even though the handler refuses.
if [ -z "$runner" ]; then
  run_probe >"$out" 2>&1 &
  pid=$!
  wait_lines '^frame' 1 60
  kill -INT "$pid"
  wait_lines '^close 1$' 1 5
  kill -INT "$pid"
  reap
  [ "$status" = 130 ] && lines | grep -q '^close 1$' && ok "second SIGINT ends the program" ||
    fail "second SIGINT: status $status, $(lines | grep -c '^close') close lines"
fi

# Fatal errors: a message box captioned "Error!", then status 1.
for mode in twice single; do
  run_probe "$mode" >"$out" 2>&1 &
  pid=$!
  box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Error!$' | head -n1)
  if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
  fi
  reap
  [ -n "$box" ] && [ "$status" = 1 ] && ok "$mode: error box and status 1" || fail "$mode: box '$box', status $status"
done

if [ "$failures" -ne 0 ]; then
  echo "--- probe output:"; tr -d '\r' <"$work/main-run" 2>/dev/null
  echo "$failures check(s) failed"
  exit 1
fi
echo "all window checks passed"
