#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each one.
#   scripts/fuzz.sh                      every target for 20 s (what test.sh runs)
#   scripts/fuzz.sh --time 600 link_dialogue auto_type
#                                        a long campaign of the named targets
# Options: --time S (per target), --total S (cap for the whole run),
# --corpus DIR (keep what the campaign finds in DIR/<target>; default a
# temporary folder). The committed seeds in tests/fuzz/corpus are only read.
# A failing input is saved in build/fuzz/artifacts and ends the run with 1.
set -euo pipefail
cd "$(dirname "$0")/.."
time_per=20
total=0
keep=""
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --time) time_per=$2; shift 2 ;;
    --total) total=$2; shift 2 ;;
    --corpus) keep=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(link_dialogue auto_type host_input lookups clipboard_bytes frame_decoder device_dialogue
                                  control_requests)

cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "fuzz: skipped: no clang++ installed (scripts/install-deps.sh build installs clang-14)"
  exit 0
fi
build=build/fuzz
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
if ! out=$(cmake --build "$build" 2>&1); then
  printf '%s\n' "$out" >&2
  echo "fuzz: the fuzz targets do not build (above)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
start=$(date +%s)
left=${#targets[@]}
status=0
for t in "${targets[@]}"; do
  secs=$time_per
  if [ "$total" -gt 0 ]; then
    remaining=$((total - ($(date +%s) - start)))
    share=$((remaining / left))
    [ "$share" -lt "$secs" ] && secs=$share
  fi
  left=$((left - 1))
  if [ "$secs" -le 0 ]; then
    echo "fuzz_$t: skipped, the time cap is used up"
    continue
  fi
  corpus=${keep:+$keep/$t}
  corpus=${corpus:-$work/$t}
  mkdir -p "$corpus"
  log=$work/$t.log
  if ASAN_OPTIONS=detect_leaks=1 "$build/fuzz_$t" -max_total_time="$secs" -max_len=4096 -timeout=20 \
      -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
      "$corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz_$t: ${runs:-?} runs in ${secs} s, ${cov:-cov: ?}, nothing found"
  else
    echo "fuzz_$t: FAILED"
    grep -E 'invariant broken|ERROR|SUMMARY|Test unit written' "$log" | head -10
    status=1
  fi
done
exit $status
