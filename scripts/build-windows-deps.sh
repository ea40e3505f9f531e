#!/usr/bin/env bash
# Builds the static image libraries that Debian's JUCE leaves to the system (libpng, libjpeg-turbo) for
# 64-bit Windows with the MinGW-w64 cross compiler, from Debian's own source packages. zlib comes from
# Debian's libz-mingw-w64-dev. The result is kept in a cache folder (printed on the last line) and
# reused while its recipe is unchanged, so a second run takes no time.
#   TARVEL_WINDOWS_DEPS  the cache folder (default ~/.cache/tarvel/mingw-w64-x86_64)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="${TARVEL_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvel/mingw-w64-x86_64}"
recipe=3 # raise when the build below changes
stamp="$deps/.complete"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
  echo "$deps"
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# apt-get source needs a deb-src entry for Debian's archive.
if [ -z "$(apt-cache showsrc libpng1.6 2>/dev/null)" ]; then
  $sudo tee /etc/apt/sources.list.d/tarvel-deb-src.sources > /dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update -qq
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Fetches and unpacks (with Debian's patches) the newest version of a source package that the
# archive still serves; prints the unpacked folder.
fetch_source() {
  local package="$1" version
  for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -ruV); do
    if (cd "$work" && apt-get source --download-only -qq "$package=$version" > /dev/null 2>&1); then
      local dsc
      dsc="$(ls "$work/${package}_"*.dsc | head -n 1)"
      (cd "$work" && dpkg-source --no-check -x "$dsc" "src-$package" > /dev/null)
      echo "$work/src-$package"
      return 0
    fi
  done
  echo "no source of $package could be fetched" >&2
  return 1
}

jobs=$(nproc)
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
rm -rf "$deps"
mkdir -p "$deps/include"

# JUCE's JPEG reader declares libjpeg inside a namespace after <windows.h>, whose "boolean" is an
# unsigned char: the library is built with the same type, so both sides agree on its structures.
cat > "$deps/jpeg-boolean.h" <<'EOF'
typedef unsigned char boolean;
#define HAVE_BOOLEAN
EOF

png_src="$(fetch_source libpng1.6)"
cmake -S "$png_src" -B "$work/build-png" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
  -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON > "$work/png.log"
cmake --build "$work/build-png" --parallel "$jobs" > "$work/png-build.log"
cmake --install "$work/build-png" > /dev/null

jpeg_src="$(fetch_source libjpeg-turbo)"
cmake -S "$jpeg_src" -B "$work/build-jpeg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/jpeg" \
  -DCMAKE_C_FLAGS="-include $deps/jpeg-boolean.h" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF > "$work/jpeg.log"
cmake --build "$work/build-jpeg" --parallel "$jobs" --target jpeg-static > "$work/jpeg-build.log"
mkdir -p "$deps/lib"
cp "$work/build-jpeg/libjpeg.a" "$deps/lib/libjpeg.a"
# JUCE asks for the library's internals (JPEG_INTERNALS): jpegint.h sits beside jpeglib.h.
mkdir -p "$deps/jpeg/include"
cp "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$jpeg_src/jpegint.h" \
  "$work/build-jpeg/jconfig.h" "$deps/jpeg/include/"
cat > "$deps/include/jpeglib.h" <<'EOF'
/* libjpeg as built here: its boolean is <windows.h>'s unsigned char. */
#include "../jpeg-boolean.h"
#include "../jpeg/include/jpeglib.h"
EOF

echo "$recipe" > "$stamp"
echo "$deps"
