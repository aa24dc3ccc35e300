#!/usr/bin/env bash
# Measures start-up, auto-type, idle CPU and wakeups, key latency, held-key
# repeat, exposure and the cost of typing (CPU, redraws) of the program
# against ombrix-irsim on a private Xvfb, and prints the figures. Builds the linux preset first. "--wine" also
# measures the Windows build under Wine. "--before REV" also builds the
# revision REV (in build/bench-before) and measures it in turns with this tree,
# the figures side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
wine=no
before=
pass=()
while [ $# -gt 0 ]; do
  case "$1" in
    --wine) wine=yes ;;
    --before) before=$2; shift ;;
    *) pass+=("$1") ;;
  esac
  shift
done
scripts/install-deps.sh build
cmake --preset linux >/dev/null
cmake --build --preset linux -j 4 --target ombrix ombrix-irsim ombrix_frame_probe
b=build/linux
linux_programs=(--program "$b/app/ombrix")
windows_programs=(--program build/windows/app/ombrix.exe)
if [ -n "$before" ]; then
  tree=build/bench-before
  if [ -d "$tree" ]; then
    git -C "$tree" checkout -q --detach "$before"
  else
    git worktree add -q --detach "$tree" "$before"
  fi
  (cd "$tree" && cmake --preset linux >/dev/null && cmake --build --preset linux -j 4 --target ombrix)
  linux_programs=(--program "before=$tree/$b/app/ombrix" --program "after=$b/app/ombrix")
  windows_programs=(--program "before=$tree/build/windows/app/ombrix.exe"
                    --program "after=build/windows/app/ombrix.exe")
fi
out=$(mktemp -d /tmp/ombrix-bench-figures.XXXXXX)
trap 'rm -rf "$out"' EXIT
scripts/with-xvfb.sh python3 tools/bench/benchmark.py "${linux_programs[@]}" --json "$out/linux.json" \
  --irsim $b/tools/irsim/ombrix-irsim --probe "$PWD/$b/tools/bench/libombrix_frame_probe.so" ${pass[@]+"${pass[@]}"}
if [ "$wine" = yes ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j 4 --target ombrix ombrix-loop-floor
  if [ -n "$before" ]; then
    (cd "$tree" && cmake --preset windows >/dev/null && cmake --build --preset windows -j 4 --target ombrix)
  fi
  scripts/with-wine.sh python3 tools/bench/benchmark.py --wine "${windows_programs[@]}" --json "$out/wine.json" \
    --irsim $b/tools/irsim/ombrix-irsim --floor build/windows/tools/bench/ombrix-loop-floor.exe \
    ${pass[@]+"${pass[@]}"}
  echo
  echo "Both builds:"
  python3 tools/bench/benchmark.py --report "$out/linux.json" "$out/wine.json"
fi
