#!/usr/bin/env bash
# The single-file download: it unpacks into a private temporary directory, starts the game
# there, and leaves no temporary directory behind however the game ends.
# Usage: run_test.sh RUN_FILE
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
run=$(readlink -f "$1")
tmp=$scratch/tmp  # the .run's TMPDIR: whatever it unpacks goes here
mkdir "$tmp" "$scratch/elsewhere"

stderr_is_clean() { test ! -s "$scratch/stderr"; }
stderr_says() { grep -qF -- "$1" "$scratch/stderr"; }
nothing_left_behind() { test -z "$(ls -A "$tmp")"; }

# While the title screen shows: one private directory, the staging directory already gone.
on_title_screen() {
  entries=$(cd "$tmp" && ls -A)
  game_dir_mode=$(stat -c %a "$tmp"/racing-car-game.* | head -n 1)
}

# Ended by SIGTERM (a quit request, as at shutdown) or SIGHUP (its terminal closed).
for stop_signal in TERM HUP; do
  entries='' game_dir_mode=''
  play_title_then_terminate "$scratch/elsewhere" "$tmp/racing-car-game.*" \
    env TMPDIR="$tmp" "$run"
  check "SIG$stop_signal: it reached the title screen" title_frame_looks_right
  check "SIG$stop_signal: it ran in one private directory (found: $entries, mode $game_dir_mode)" \
    test "${entries%%.*}/$game_dir_mode" = racing-car-game/700
  check "SIG$stop_signal: it passed the signal on and exited with status 0 (got $exit_status)" \
    test "$exit_status" = 0
  check "SIG$stop_signal: it left no temporary directory behind" nothing_left_behind
  check "SIG$stop_signal: the game printed nothing on stderr" stderr_is_clean
  check "SIG$stop_signal: the directory it was started from is untouched" \
    test -z "$(ls -A "$scratch/elsewhere")"
done

# Where and how it is started: it plays and leaves nothing, whatever the path, the
# environment or the standard streams. case | the command's prefix (a shell given the .run
# as $0 and TMPDIR as $1).
on_title_screen() { :; }
odd="$scratch/a folder with spaces, 'quotes\" and ünïcödé"
mkdir "$odd"
cp "$run" "$odd/the game's file ü.run"
while IFS='|' read -r name script; do
  [ -n "$name" ] || continue
  tmpdir=$tmp
  file=$run
  if [ "$name" = "odd paths" ]; then tmpdir=$odd file="$odd/the game's file ü.run"; fi
  play_title_then_terminate "$scratch/elsewhere" "$tmpdir/racing-car-game.*" \
    env TMPDIR="$tmpdir" sh -c "$script" "$file" "$tmpdir"
  check "$name: it reached the title screen" title_frame_looks_right
  check "$name: it exited with status 0 on SIGTERM (got $exit_status)" test "$exit_status" = 0
  check "$name: it left nothing behind" test -z "$(find "$tmpdir" -name 'racing-car-game.*')"
done <<'CASES'
no HOME|unset HOME; exec "$0"
closed stdin and stdout|exec "$0" <&- >&-
a deleted working folder|mkdir gone && cd gone && rmdir ../gone && exec "$0"
odd paths|exec "$0"
CASES
rm -rf "$odd"

# A fatal failure: no audio device.
(cd "$scratch/elsewhere" && "${headless[@]}" TMPDIR="$tmp" SDL_AUDIODRIVER=no-such-driver \
  timeout -s KILL 30 "$run") >"$scratch/stdout" 2>"$scratch/stderr" </dev/null &&
  exit_status=0 || exit_status=$?
check "fatal failure: it exited with the game's status 1 (got $exit_status)" test "$exit_status" = 1
check "fatal failure: the game's report reached stderr" stderr_says "no usable audio device"
check "fatal failure: it left no temporary directory behind" nothing_left_behind

finish
