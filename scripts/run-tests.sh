#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test, in three phases:
# the full build (plug-in, tools, tests; benchmarks built, not run), the engine and the state library
# under ASan/UBSan, and the 64-bit Windows module with its tests, cross-built and run under Wine.
# Every phase runs even when an earlier one failed; a summary line per phase closes the run, and the
# exit status is non-zero when any phase failed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh

jobs=$(nproc)

linux() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build --parallel "$jobs"
  # Under a virtual X display: the interface tests open windows, popup menus and tooltips.
  xvfb-run -a ctest --test-dir build --output-on-failure --parallel "$jobs"
}

sanitizer() {
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVEL_ENGINE_ONLY=ON -DTARVEL_SANITIZE=address -DTARVEL_BUILD_BENCHMARKS=OFF
  cmake --build build-sanitize --parallel "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"
}

# The Windows module and the Windows builds of the engine, processor and host tests, each test binary
# under Wine in a prefix inside build-windows/, on a virtual X display (the host test opens the editor).
windows() {
  TARVEL_JOBS="$jobs" ./scripts/build-windows.sh --all
  xvfb-run -a ctest --test-dir build-windows --output-on-failure --parallel "$jobs"
}

summary=()
failed=0
for phase in linux sanitizer windows; do
  echo "=== $phase ==="
  start=$SECONDS
  # A subshell of its own, outside any condition, so that set -e stops the phase at its first error.
  set +e
  ( set -e; "$phase" )
  status=$?
  set -e
  if [ "$status" -eq 0 ]; then result=passed; else result="FAILED (exit $status)"; failed=1; fi
  summary+=("$(printf '%-10s %s in %d s' "$phase" "$result" $((SECONDS - start)))")
done

echo "=== summary ==="
printf '%s\n' "${summary[@]}"
exit "$failed"
