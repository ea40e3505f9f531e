#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the plug-in and the renderer, renders the test signal, and
# cross-builds the 64-bit Windows module.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target tarvel_render
mkdir -p build/render
./build/tools/render/tarvel_render --out build/render/render.wav "$@"

# The 64-bit Windows module, cross-built (it prints where it is).
./scripts/build-windows.sh
