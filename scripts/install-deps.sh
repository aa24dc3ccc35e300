#!/usr/bin/env bash
# Installs the Debian packages that are missing. "build" for building and
# testing both platforms, "run" for building and running the Linux program.
set -euo pipefail
what=${1:-build}
run_pkgs=(cmake ninja-build g++ nlohmann-json3-dev libsdl2-dev libgl-dev libgl1-mesa-dri libglx-mesa0 zenity fonts-dejavu-core)
build_pkgs=("${run_pkgs[@]}" libgtest-dev googletest g++-mingw-w64-x86-64-posix wine wine64
            xvfb xauth xdotool x11-utils imagemagick xclip libfreetype-dev python3 clang-format-14
            dpkg-dev lintian appstream man-db clang-14 libclang-rt-14-dev
            xkb-data x11-xkb-utils fonts-ipafont-gothic)
if [ "$what" = run ]; then pkgs=("${run_pkgs[@]}"); else pkgs=("${build_pkgs[@]}"); fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
