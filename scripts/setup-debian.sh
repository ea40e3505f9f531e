#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Tarvel. Safe to run again.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config ccache patch
  juce-modules-source
  libgtest-dev libgmock-dev libbenchmark-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libxtst-dev
  libgl-dev libglu1-mesa-dev
  xvfb xauth
  fonts-droid-fallback # a font with the CJK ideographs as .ttf, the form the framework lists on Linux
  # The Windows module: the MinGW-w64 cross compiler with its zlib, Wine to test it, and dpkg-dev to
  # unpack the Debian source packages of libpng and libjpeg-turbo that build-windows-deps.sh builds.
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 wine dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Windows module's static image libraries, built once into a cache folder.
"$(dirname "$0")/build-windows-deps.sh" > /dev/null
