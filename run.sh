#!/usr/bin/env bash
# Installs what is missing, builds Ombrix for Linux and starts it.
#   ./run.sh         the ports as usual; when no transmitter answers within the
#                    usual search (no port opens, or the ports that open stay
#                    silent, as a built-in /dev/ttyS0 does), the program takes
#                    its demo transmitter (--demo-fallback): it reaches "Ready"
#                    and the terminal shows every FM77AV key it sends ("press A",
#                    "release A")
#   ./run.sh --sim   the virtual transmitter ombrix-irsim on COM31, and Ombrix
#                    connected to it alone; it stops when Ombrix exits
# Further arguments go to Ombrix. With OMBRIX_RUN_PROGRAM (and for --sim
# OMBRIX_RUN_IRSIM) set, those programs run as they are: nothing is installed
# or built (the tests run this script so).
set -euo pipefail
cd "$(dirname "$0")"

sim=0
if [ "${1:-}" = "--sim" ]; then
  sim=1
  shift
fi

ombrix=${OMBRIX_RUN_PROGRAM:-}
irsim=${OMBRIX_RUN_IRSIM:-}
if [ -z "$ombrix" ]; then
  scripts/install-deps.sh run
  build=build/run
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBRIX_TESTS=OFF >/dev/null
  cmake --build "$build" --target ombrix ombrix-irsim
  ombrix=$build/app/ombrix
  irsim=$build/tools/irsim/ombrix-irsim
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; start Ombrix from a graphical session." >&2
  exit 1
fi

if [ "$sim" = 0 ]; then
  status=0
  "$ombrix" --demo-fallback "$@" || status=$?
  exit "$status"
fi

ports=${XDG_CONFIG_HOME:-$HOME/.config}/ombrix/ports
sim_pid=
stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
}
echo "Starting the virtual transmitter on COM31."
# Its own session: Ctrl+C in this terminal reaches Ombrix, which then closes
# the connection with the simulator before both stop. It refuses to take the
# place of an existing com31 entry.
setsid "$irsim" --port 31 &
sim_pid=$!
trap stop_sim EXIT
for _ in $(seq 100); do
  [ -e "$ports/com31" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    wait "$sim_pid" || true
    sim_pid=
    echo "run.sh: the virtual transmitter did not start." >&2
    exit 1
  fi
  sleep 0.05
done

status=0
"$ombrix" --port 31 "$@" || status=$?
exit "$status"
