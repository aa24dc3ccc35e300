#!/usr/bin/env bash
# Makes the release packages: the Debian package from a Linux build and the
# Windows ZIP from a MinGW-w64 build, both into build/packages/.
#
#   scripts/package.sh [--out DIR] [--linux-build DIR] [--windows-build DIR]
#
# Without --linux-build/--windows-build it installs what is missing and makes
# release builds of its own (build/package-linux, build/package-windows), the
# Linux one with Debian's build flags (dpkg-buildflags, all hardening on); with
# them it packages existing, already built trees as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/packages
linux=
windows=
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    --linux-build) linux=$2; shift 2 ;;
    --windows-build) windows=$2; shift 2 ;;
    *) echo "usage: $0 [--out DIR] [--linux-build DIR] [--windows-build DIR]" >&2; exit 2 ;;
  esac
done

jobs=${OMBRIX_JOBS:-$(nproc)}
release_build() {  # folder, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBRIX_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
if [ -z "$linux" ] || [ -z "$windows" ]; then scripts/install-deps.sh build; fi
if [ -z "$linux" ]; then
  linux=build/package-linux
  # Debian's flags: fortified functions, the stack protector, PIE, read-only
  # relocations bound at start (CMake takes no CPPFLAGS: they join the others).
  flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
  release_build "$linux" "-DCMAKE_C_FLAGS=$(flags CPPFLAGS) $(flags CFLAGS)" \
    "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)"
fi
if [ -z "$windows" ]; then
  windows=build/package-windows
  release_build "$windows" --toolchain cmake/mingw-w64-x86_64.cmake
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)
scratch=$(mktemp -d /tmp/ombrix-cpack.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
package() {  # build folder, generator, file pattern
  if ! (cd "$1" && cpack -G "$2" -B "$scratch/$2") >"$scratch/$2.log" 2>&1; then
    cat "$scratch/$2.log" >&2
    exit 1
  fi
  local file
  for file in "$scratch/$2"/$3; do
    mv -f "$file" "$out/"
    echo "$out/$(basename "$file") ($(stat -c %s "$out/$(basename "$file")") bytes)"
  done
}
package "$linux" DEB "*.deb"
package "$windows" ZIP "*.zip"
