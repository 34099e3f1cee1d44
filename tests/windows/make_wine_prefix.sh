#!/usr/bin/env bash
# Makes a fresh Wine prefix at $1 (anything there before is removed) and waits until Wine
# has finished setting it up.
set -euo pipefail
prefix=$1
if command -v wineserver >/dev/null 2>&1 && [ -d "$prefix" ]; then
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
fi
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
# No X display needed for this, nor wanted: no window of Wine's shows up anywhere.
env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" wineboot -i
WINEPREFIX=$prefix wineserver -w
test -f "$prefix/system.reg"
echo "Wine prefix ready: $prefix ($(wine --version))"
