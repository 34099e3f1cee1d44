#!/usr/bin/env bash
# The .run on a system with no SDL package: run as root in a fresh Debian root, such as
#   scripts/fresh-machine --release bullseye --file build/package/racing-car-game-1.0.0-linux-x86_64.run \
#     -- tests/package/run_without_sdl.sh /root/racing-car-game-1.0.0-linux-x86_64.run
# It installs an X server and what the end-to-end harness needs (scripts/install-deps run-try),
# makes sure that no SDL library came along, and then plays the .run under Xvfb: the title
# screen, a race into a crash and back to the title screen with the race's score
# (tests/e2e's crash case), then on weston, where no libdecor is: the title screen whole, a race
# and the compositor's loss reported (its SDL loads libdecor where the system has it, and
# plays without it). The game the .run carries, unpacked, then meets every missing asset:
# its report on stderr and in SDL's message box (the failures_missing case). Screenshots go to
# ARTIFACTS_DIR (default /root/artifacts).
# Usage: tests/package/run_without_sdl.sh RUN_FILE [ARTIFACTS_DIR]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
run=$(readlink -f "$1")
artifacts=${2:-/root/artifacts}

step() { echo "== $(date -u +%T) $*"; }

step "installing what the test needs"
"$repo/scripts/install-deps" run-try >/dev/null
sdl=$( { dpkg-query -W -f='${Package}\n' | grep -i sdl; ldconfig -p | grep -i sdl; } || true)
if [ -n "$sdl" ]; then
  echo "FAIL: an SDL library is installed: $sdl" >&2
  exit 1
fi
echo "ok: no SDL package or library on this system ($(. /etc/os-release && echo "$PRETTY_NAME"), $(ldd --version | head -n 1))"
if ldconfig -p | grep -q libdecor; then
  echo "FAIL: libdecor is installed: the Wayland step would not try the .run without it" >&2
  exit 1
fi

payload=$(mktemp -d)
trap 'rm -rf "$payload"' EXIT
"$run" --extract "$payload" >/dev/null 2>&1 || { echo "FAIL: $run does not unpack" >&2; exit 1; }
e2e=(python3 -B "$repo/tests/e2e/run_e2e.py" --assets "$payload/assets")

step "the .run: title screen, a race, a crash, the title screen with the score"
"${e2e[@]}" --game "$run" --artifacts "$artifacts/crash" crash
step "the .run on weston without libdecor: the title screen, a race, the compositor's loss"
"${e2e[@]}" --game "$run" --artifacts "$artifacts/wayland" wayland_weston_lost_in_race
step "its game, unpacked: every missing asset, reported on stderr and in a message box"
"${e2e[@]}" --game "$payload/racing-car-game" --artifacts "$artifacts/failures" failures_missing
step "done"
