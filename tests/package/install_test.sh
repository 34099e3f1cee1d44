#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the layout, the menu entry, and the launcher on
# the PATH starting the game from another directory.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
build_dir=$1
source_dir=$2
prefix=$scratch/prefix

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
check "the launcher is installed in games/" test -x "$prefix/games/racing-car-game"
check "the game is installed in libexec/racing-car-game/" \
  test -x "$prefix/libexec/racing-car-game/racing-car-game"
check "the assets are installed in share/racing-car-game/, all of them" \
  diff -r "$source_dir/assets" "$prefix/share/racing-car-game/assets"
desktop=$prefix/share/applications/racing-car-game.desktop
check "the menu entry runs the launcher" grep -qx 'Exec=racing-car-game' "$desktop"
check "the menu entry is in the Games category" grep -qE '^Categories=(.*;)?Game;' "$desktop"
check "the menu entry's icon is installed in the icon theme" \
  test -s "$prefix/share/icons/hicolor/48x48/apps/racing-car-game.png"
check "the manual page is installed, compressed" \
  bash -c "gzip -dc '$prefix/share/man/man6/racing-car-game.6.gz' | grep -q '^\.TH RACING-CAR-GAME 6'"

mkdir "$scratch/elsewhere"
play_title_then_terminate "$scratch/elsewhere" "$prefix/share/racing-car-game" \
  env PATH="$prefix/games:$PATH" racing-car-game
check "started from another directory, the game ran in share/racing-car-game/ and showed the title screen" \
  title_frame_looks_right
check "the directory it was started from is untouched" test -z "$(ls -A "$scratch/elsewhere")"
check "it exited with status 0 on SIGTERM (got $exit_status)" test "$exit_status" = 0
check "it printed nothing on stderr" test ! -s "$scratch/stderr"
[ -s "$scratch/stderr" ] && cat "$scratch/stderr" >&2
finish
