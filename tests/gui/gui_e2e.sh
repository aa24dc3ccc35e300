#!/usr/bin/env bash
# Runs the widget pixel checks in a real window; without an X server, on a
# private Xvfb. Usage: gui_e2e.sh TEST [RUNNER]   (RUNNER is e.g. wine)
set -eu
if [ -z "${DISPLAY:-}" ]; then
  exec "$(cd "$(dirname "$0")" && pwd)/../../scripts/with-xvfb.sh" bash "$0" "$@"
fi
if [ -n "${2:-}" ]; then exec "$2" "$1" --gtest_color=no; else exec "$1" --gtest_color=no; fi
