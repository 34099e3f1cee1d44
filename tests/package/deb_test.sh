#!/usr/bin/env bash
# The Debian package: its control fields (Depends computed by dpkg-shlibdeps, the font's
# package, the X core fonts recommended), its files in Debian's places, the font as a link
# to fonts-nanum's file (a copy where this machine's fonts-nanum has none), and the game's
# binary hardened and stripped as Debian builds them.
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
check "Section is games" test "$(field Section)" = games
names() { tr ',' '\n' <<<"$1" | sed 's/^ *//; s/ .*//'; }
# shellcheck source=scripts/lib/nanum-font.bash
. "$(dirname "$0")/../../scripts/lib/nanum-font.bash"
assets_dir=$(dirname "$0")/../../assets
fonts_nanum_has_the_font "$assets_dir" && font_package=fonts-nanum || font_package=
for package in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 \
  libc6 libstdc++6 libgcc-s1 $font_package; do
  check "Depends names $package" grep -qx -- "$package" < <(names "$depends")
done
check "Recommends names xfonts-base (the failure message box's fonts)" \
  grep -qx xfonts-base < <(names "$(field Recommends)")
# A Wayland compositor that draws no title bars (GNOME's) leaves SDL's window without one,
# and without a close button, unless a libdecor plugin is there.
check "Recommends names a libdecor plugin (the title bar on Wayland)" \
  grep -q '^libdecor-0-plugin-1-' < <(tr ',|' '\n\n' <<<"$(field Recommends)" | sed 's/^ *//; s/ .*//')
check "every description line is shorter than 80 characters" \
  bash -c "! dpkg-deb -f '$deb' Description | awk 'length > 79' | grep -q ."

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/games/racing-car-game ./usr/libexec/racing-car-game/racing-car-game \
  ./usr/share/racing-car-game/assets/menu_car.png ./usr/share/racing-car-game/assets/car/car_01.png \
  ./usr/share/applications/racing-car-game.desktop ./usr/share/man/man6/racing-car-game.6.gz \
  ./usr/share/doc/racing-car-game/copyright ./usr/share/doc/racing-car-game/changelog.Debian.gz \
  ./usr/share/icons/hicolor/48x48/apps/racing-car-game.png; do
  check "the package holds $path" grep -qx -- "$path" <<<"$contents"
done
check "the package holds nothing in /usr/bin" bash -c "! grep -q '^./usr/bin/' <<<'$contents'"
check "the package owns every file as root" \
  bash -c "! dpkg-deb -c '$deb' | awk '{ print \$2 }' | grep -vx root/root | grep -q ."

root=$scratch/root
dpkg-deb -x "$deb" "$root"
assets=usr/share/racing-car-game/assets
font_link=$(readlink "$root/$assets/NanumGothicCoding-Bold.ttf" || true)
if [ -n "$font_package" ]; then
  font_target=$(realpath -m "/$assets/$font_link")
  echo "the font links to $font_target"
  check "the font is a link, not a copy" test -n "$font_link"
  check "the font links to fonts-nanum's NanumGothicCodingBold.ttf" \
    bash -c "dpkg -S '$font_target' 2>/dev/null | grep -q '^fonts-nanum: '"
  check "that file is the font of the game's assets" cmp "$font_target" \
    "$assets_dir/NanumGothicCoding-Bold.ttf"
else
  echo "this machine's fonts-nanum has no NanumGothicCodingBold.ttf: the package carries the font"
  check "the font is a copy, not a link" test -z "$font_link"
  check "the copy is the font of the game's assets" cmp "$root/$assets/NanumGothicCoding-Bold.ttf" \
    "$assets_dir/NanumGothicCoding-Bold.ttf"
  check "its licence is beside it" cmp "$root/$assets/NanumGothicCoding-LICENSE.txt" \
    "$assets_dir/NanumGothicCoding-LICENSE.txt"
  check "Depends does not name fonts-nanum" bash -c '! grep -qx fonts-nanum' < <(names "$depends")
fi

copyright=$root/usr/share/doc/racing-car-game/copyright
check "the copyright file is in the machine-readable format" \
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright"
# has_licence_text NAME: a stand-alone "License: NAME" paragraph whose next line is text.
has_licence_text() {
  awk -v name="License: $1" 'previous == "" && $0 == name { getline; if (/^ [^.]/) found = 1 }
    { previous = $0 } END { exit !found }' "$copyright"
}
for licence in Expat OFL-1.1; do
  check "the copyright file holds the $licence licence's text" has_licence_text "$licence"
done
check "the manual page reads without warnings" \
  bash -c "! man --warnings -l '$root/usr/share/man/man6/racing-car-game.6.gz' 2>&1 >/dev/null | grep -q ."

game=$root/usr/libexec/racing-car-game/racing-car-game
sections=$(readelf -SW "$game")
dynamic=$(readelf -dW "$game")
check "the game is a position-independent executable" bash -c "readelf -hW '$game' | grep -q 'DYN'"
check "the game binds its symbols at start (bindnow)" grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic"
check "the game is read-only after relocation (relro)" bash -c "readelf -lW '$game' | grep -q GNU_RELRO"
check "the game has a stack protector" bash -c "readelf -sW --dyn-syms '$game' | grep -q __stack_chk_fail"
check "the game is fortified" bash -c "readelf -sW --dyn-syms '$game' | grep -q '_chk@'"
check "the game is stripped of symbols" bash -c "! grep -q ' .symtab ' <<<'$sections'"
check "the game has no .comment section" bash -c "! grep -q ' .comment ' <<<'$sections'"
finish
