#!/usr/bin/env bash
# Measures start-up, idle CPU and frames, and key latency of the program
# against ombrix-irsim on a private Xvfb, and prints the figures. Builds the
# linux preset first. "--wine" also measures the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
wine=no
pass=()
for a in "$@"; do
  if [ "$a" = --wine ]; then wine=yes; else pass+=("$a"); fi
done
scripts/install-deps.sh build
cmake --preset linux >/dev/null
cmake --build --preset linux --target ombrix ombrix-irsim ombrix_frame_probe
b=build/linux
scripts/with-xvfb.sh python3 tools/bench/benchmark.py --program $b/app/ombrix \
  --irsim $b/tools/irsim/ombrix-irsim --probe "$PWD/$b/tools/bench/libombrix_frame_probe.so" ${pass[@]+"${pass[@]}"}
if [ "$wine" = yes ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target ombrix
  scripts/with-wine.sh python3 tools/bench/benchmark.py --wine --program build/windows/app/ombrix.exe \
    --irsim $b/tools/irsim/ombrix-irsim ${pass[@]+"${pass[@]}"}
fi
