#!/bin/sh
# Startup script of the self-extracting file racing-car-game-VERSION-linux-x86_64.run.
#
# makeself unpacks the file into a staging directory, changes to it and replaces itself with
# this script ("exec ./start"), so the signals sent to the .run process arrive here. Before
# unpacking, the file's header has made sure that programs may run under TMPDIR
# (run-tmpdir-check.sh). This
# script moves the game and its assets into a private directory made by mktemp -d, starts the
# game in that directory (the game's asset root is its working directory; the game needs no
# library but the C library) and removes the directory when the game ends:
# normally, by a fatal failure, or by SIGTERM, SIGINT or SIGHUP, which it passes on to the
# game as SIGTERM (a quit request) before waiting for it. It exits with the game's status.
set -u

staging=$(pwd)
game_dir=
game=
signals=0

remove_files() {
    cd / || return
    if [ -n "$staging" ]; then rm -rf -- "$staging"; fi
    if [ -n "$game_dir" ]; then rm -rf -- "$game_dir"; fi
}

fail() {
    echo "Racing Car Game: $*" >&2
    remove_files
    exit 1
}

on_signal() {
    signals=$((signals + 1))
    if [ -n "$game" ]; then kill -TERM "$game" 2>/dev/null; fi
}
trap on_signal HUP INT TERM

machine=$(uname -m)
[ "$machine" = x86_64 ] || fail "this file is for x86_64 Linux, not for $machine"

game_dir=$(mktemp -d "${TMPDIR:-/tmp}/racing-car-game.XXXXXXXXXX") ||
    fail "cannot create a temporary directory"
mv -- "$staging/racing-car-game" "$staging/assets" "$game_dir/" ||
    fail "cannot move the game into $game_dir"
cd "$game_dir" || fail "cannot change to $game_dir"
rm -rf -- "$staging"
staging=

if [ "$signals" -ne 0 ]; then
    remove_files
    exit 143
fi

./racing-car-game &
game=$!
if [ "$signals" -ne 0 ]; then kill -TERM "$game" 2>/dev/null; fi

# wait also returns when a trapped signal arrives; wait again until the game has ended.
while :; do
    seen=$signals
    wait "$game"
    status=$?
    [ "$signals" -eq "$seen" ] && break
done

remove_files
exit "$status"
