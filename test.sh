#!/usr/bin/env bash
# Builds Ombrix for Linux (plain and sanitized) and for Windows, and runs every
# test tier; the Windows executables run under Wine in a throw-away prefix.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build

jobs=$(nproc)
for preset in linux linux-asan windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

ctest --preset linux -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset linux-asan -j "$jobs"

scripts/with-wine.sh ctest --preset windows -j "$jobs"
echo "All tests passed."
