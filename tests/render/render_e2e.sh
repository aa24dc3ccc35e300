#!/usr/bin/env bash
# Runs the renderer pixel checks in a real window; without an X server, on a
# private Xvfb. Usage: render_e2e.sh TEST [RUNNER]   (RUNNER is e.g. wine)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec "$here/../../scripts/with-xvfb.sh" bash "$0" "$@"
fi
test=$1
runner=${2:-}
if [ -n "$runner" ]; then exec "$runner" "$test" --gtest_color=no; else exec "$test" --gtest_color=no; fi
