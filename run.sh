#!/usr/bin/env bash
# Installs what is missing, builds Ombrix for Linux and starts it. When no
# serial port would open at all (the program's own rule, its built-in
# defaults included: ombrix --list-ports), a virtual transmitter
# (ombrix-irsim) is started on COM31 first: the program reaches "Ready", and
# the terminal shows every FM77AV key it sends ("press A", "release A"). The
# simulator stops when Ombrix exits.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run

build=build/run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBRIX_TESTS=OFF >/dev/null
cmake --build "$build" --target ombrix ombrix-irsim

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; start Ombrix from a graphical session." >&2
  exit 1
fi

ports=${XDG_CONFIG_HOME:-$HOME/.config}/ombrix/ports
found=$("$build/app/ombrix" --list-ports 2>/dev/null || true)

sim_pid=
stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
}
if [ -n "$found" ]; then
  echo "Serial ports that open (Ombrix takes the highest):"
  echo "$found"
else
  echo "No serial port opens: starting the virtual transmitter on COM31."
  # Its own session: Ctrl+C in this terminal reaches Ombrix, which then
  # closes the connection with the simulator before both stop. It refuses to
  # take the place of an existing com31 entry.
  setsid "$build/tools/irsim/ombrix-irsim" --port 31 &
  sim_pid=$!
  trap stop_sim EXIT
  for _ in $(seq 100); do
    [ -e "$ports/com31" ] && break
    if ! kill -0 "$sim_pid" 2>/dev/null; then
      wait "$sim_pid" || true
      sim_pid=
      echo "run.sh: the virtual transmitter did not start; starting Ombrix without it." >&2
      break
    fi
    sleep 0.05
  done
fi

status=0
"$build/app/ombrix" || status=$?
exit "$status"
