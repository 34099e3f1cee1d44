#!/usr/bin/env bash
# The Debian package installed into this system, as a player installs it (apt-get, as root):
# its icon is where the desktop looks for the menu entry's icon (the hicolor theme's own
# folders), the launcher is on a user's PATH, and started from another directory it shows
# the game's window on an X server, with the window class the menu entry names and no icon of
# its own (the desktop takes the menu entry's). The package is removed again at the end.
# Usage: installed_test.sh DEB
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
# shellcheck source=scripts/lib/xvfb.bash
. "$(dirname "$0")/../../scripts/lib/xvfb.bash"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: installing the package into the system needs root"
  exit 77
fi
deb=$(readlink -f "$1")
apt=(apt-get -o DPkg::Lock::Timeout=600 -y -q --no-install-recommends)
# A user's PATH on Debian (/etc/profile); root's has no games folder.
user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
xvfb='' game=''

cleanup() {
  for pid in $game $xvfb; do kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  "${apt[@]}" purge racing-car-game >/dev/null 2>&1 || true
  end_test
}
trap cleanup EXIT

# What the package depends on is there already (scripts/install-deps test).
if ! "${apt[@]}" install "$deb" >"$scratch/apt" 2>&1; then
  cat "$scratch/apt" >&2
  fail "apt-get installed the package"
  finish
fi
check "the package is installed" \
  bash -c "dpkg-query -W -f='\${Status}' racing-car-game | grep -qx 'install ok installed'"

desktop=/usr/share/applications/racing-car-game.desktop
desktop_value() { sed -n "s/^$1=//p" "$desktop"; }
icon=$(desktop_value Icon)
theme=/usr/share/icons/hicolor
# icon_in_theme FOLDER FILE SIZE: the hicolor theme lists FOLDER, so the desktop looks for
# icons in it, and FILE there is the icon (drawn at SIZE, or as SVG).
icon_in_theme() {
  grep -qxF "[$1]" "$theme/index.theme" || return 1
  if [ "$3" = scalable ]; then
    grep -q '<svg' "$theme/$1/$2"
  else
    test "$(identify -format '%wx%h' "$theme/$1/$2")" = "$3x$3"
  fi
}
for size in 16 32 48 64 128 256; do
  check "the icon $icon is in the theme's ${size}x$size/apps folder, drawn at that size" \
    icon_in_theme "${size}x$size/apps" "$icon.png" "$size"
done
check "the icon $icon is in the theme's scalable/apps folder" \
  icon_in_theme scalable/apps "$icon.svg" scalable
check "the menu entry's program is the launcher on a user's PATH" \
  test "$(PATH=$user_path command -v "$(desktop_value Exec)")" = /usr/games/racing-car-game

start_own_xvfb 640x900x24 "$scratch/xvfb.log"
mkdir "$scratch/elsewhere"
# A desktop session's runtime folder: without one, Wayland's client library (which SDL 3
# asks first) complains on stderr.
mkdir -m 700 "$scratch/runtime"
(cd "$scratch/elsewhere" &&
  exec env -i HOME="$scratch" PATH="$user_path" DISPLAY="$display" SDL_AUDIODRIVER=dummy \
    XDG_RUNTIME_DIR="$scratch/runtime" \
    "$(desktop_value Exec)") >"$scratch/stdout" 2>"$scratch/stderr" </dev/null &
game=$!
window=$(DISPLAY=$display timeout 60 xdotool search --sync --name '^Racing Car Game$' | head -n 1 || true)
check "started from another directory, the game opened its window" test -n "$window"
if [ -n "$window" ]; then
  check "the game runs in its asset root" test "$(readlink "/proc/$game/cwd")" = /usr/share/racing-car-game
  check "the game is the packaged binary" \
    test "$(readlink "/proc/$game/exe")" = /usr/libexec/racing-car-game/racing-car-game
  wm_class=$(DISPLAY=$display xprop -id "$window" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
  check "the window's class ($wm_class) is the menu entry's StartupWMClass" \
    test "$wm_class" = "$(desktop_value StartupWMClass)"
  check "the window sets no icon of its own" \
    bash -c "DISPLAY=$display xprop -id $window _NET_WM_ICON | grep -q 'not found'"
  # The first frames may still be on their way: look for the title screen for 20 seconds.
  for _ in $(seq 40); do
    DISPLAY=$display xwd -silent -id "$window" | convert xwd:- "$scratch/title.bmp" 2>/dev/null || true
    title_frame_looks_right && break
    sleep 0.5
  done
  check "the window shows the title screen" title_frame_looks_right
  kill -TERM "$game"
fi
wait_for_exit "$game" 30
game=''
check "the game exited with status 0 on SIGTERM (got $exit_status)" test "$exit_status" = 0
check "it printed nothing on stderr" test ! -s "$scratch/stderr"
[ -s "$scratch/stderr" ] && cat "$scratch/stderr" >&2
check "the directory it was started from is untouched" test -z "$(ls -A "$scratch/elsewhere")"
finish
