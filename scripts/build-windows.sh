#!/usr/bin/env bash
# Builds the 64-bit Windows VST3 module, cross-compiled with MinGW-w64 and linked statically (it imports
# only Windows system DLLs), into build-windows/. With --all it also builds the Windows test binaries.
# TARVEL_JOBS sets the number of parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
deps="$(./scripts/build-windows-deps.sh | tail -n 1)"

target=(--target Tarvel_VST3)
[ "${1:-}" = "--all" ] && target=()

mkdir -p build-windows
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DTARVEL_WINDOWS_DEPS="$deps" > build-windows/configure.log \
  || { cat build-windows/configure.log; exit 1; }
cmake --build build-windows --parallel "${TARVEL_JOBS:-$(nproc)}" "${target[@]}"
echo "Windows VST3 module: build-windows/source/Tarvel_artefacts/Release/VST3/Tarvel.vst3"
