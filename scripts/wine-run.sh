#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, headless and quiet:
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# The prefix is made on first use. TARVEL_WINE_GUI=1 first waits for the prefix's wineserver to end, so
# that the program starts one that sees this process's X display (one started without it gives a GUI
# program no DXGI factory).
set -euo pipefail
export WINEPREFIX="$1"
shift
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wine=/usr/lib/wine/wine64
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    DISPLAY= "$wine" wineboot --init > /dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w
  fi
) 9> "$WINEPREFIX.lock"
if [ "${TARVEL_WINE_GUI:-0}" = 1 ]; then
  /usr/lib/wine/wineserver -w
fi
# The program's output goes through a file: the prefix's own processes the program starts (explorer,
# services, the wineserver) inherit its output and outlive it, and a pipe they hold open would keep
# whoever reads this script's output (ctest) waiting until the last of them ends.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$wine" "$@" < /dev/null > "$log" 2>&1 &
program=$!
trap 'kill "$program" 2> /dev/null' INT TERM
tail -s 0.1 -n +1 -f --pid="$program" "$log" &
status=0
wait "$program" || status=$?
wait
exit "$status"
