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
exec "$wine" "$@"
