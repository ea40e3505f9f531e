#!/usr/bin/env bash
# Builds the processor and host tests (and the VST3 module the host tests load) with ThreadSanitizer
# into build-tsan/ and runs them under a virtual X display. Not part of CI: the run is long.
# Extra arguments go to both test binaries (e.g. --gtest_filter=HostedPlugin.*).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEL_SANITIZE=thread -DTARVEL_BUILD_BENCHMARKS=OFF
cmake --build build-tsan --parallel "${TARVEL_JOBS:-$(nproc)}" \
  --target tarvel_processor_tests tarvel_host_tests Tarvel_VST3

export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
status=0
for binary in tarvel_processor_tests tarvel_host_tests; do
  echo "=== $binary ==="
  xvfb-run -a "build-tsan/tests/$binary" "$@" || status=1
done
exit "$status"
