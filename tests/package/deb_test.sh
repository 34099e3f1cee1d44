#!/usr/bin/env bash
# The Debian package: its control fields (Depends computed by dpkg-shlibdeps), its files
# under /usr, and the game it holds starting through its launcher from another directory.
# Usage: deb_test.sh DEB VERSION
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
deb=$1
version=$2

info=$(dpkg-deb -I "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
depends=$(field Depends)
echo "Depends: $depends"
check "Package is racing-car-game" test "$(field Package)" = racing-car-game
check "Version is $version" test "$(field Version)" = "$version"
check "Architecture is amd64" test "$(field Architecture)" = amd64
depends_on() { tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qx -- "$1"; }
for package in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 \
  libc6 libstdc++6 libgcc-s1; do
  check "Depends names $package" depends_on "$package"
done

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/bin/racing-car-game ./usr/libexec/racing-car-game/racing-car-game \
  ./usr/share/racing-car-game/assets/menu_car.png ./usr/share/racing-car-game/assets/car/car_01.png \
  ./usr/share/applications/racing-car-game.desktop; do
  check "the package holds $path" grep -qx -- "$path" <<<"$contents"
done

dpkg-deb -x "$deb" "$scratch/root"
mkdir "$scratch/elsewhere"
play_title_then_terminate "$scratch/elsewhere" "$scratch/root/usr/share/racing-car-game" \
  "$scratch/root/usr/bin/racing-car-game"
check "the packaged launcher started the game on the title screen" title_frame_looks_right
check "it exited with status 0 on SIGTERM (got $exit_status)" test "$exit_status" = 0
check "it printed nothing on stderr" test ! -s "$scratch/stderr"
[ -s "$scratch/stderr" ] && cat "$scratch/stderr" >&2
finish
