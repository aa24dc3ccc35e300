#!/usr/bin/env bash
# Builds Ombrix for Linux (plain and sanitized) and for Windows, and runs every
# test tier; the Windows executables run under Wine in a throw-away prefix.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build
scripts/check-format.sh

jobs=$(nproc)
for preset in linux linux-asan windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

ctest --preset linux -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset linux-asan -j "$jobs"
# Each fuzz target briefly, one after the other (a long campaign: docs/DEVELOPING.md).
scripts/fuzz.sh --time 20 --total 150

# Under Wine a test process now and then fails to start at all (no output, exit
# within milliseconds) while many start at once; only such a test is run
# again, up to twice, each retry printed. A test that fails for real fails at
# its first run.
scripts/with-wine.sh scripts/ctest-retry-unstarted.sh --preset windows -j "$jobs"
# The programs as users get them: installed, packaged, unpacked.
scripts/check-packages.sh
echo "All tests passed."
