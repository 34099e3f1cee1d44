#!/usr/bin/env bash
# What the single-file download writes and removes, and what it leaves running: it writes and
# removes only inside the private folder it made, whatever the options; a copy cut short or
# with a byte changed is refused in one line before anything is written; the game never
# outlives the file's process, and a folder that a killed copy left is removed at the next
# start, while a live copy's folder stays.
# Usage: run_launcher_test.sh RUN_FILE
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
run=$(readlink -f "$1")
tmp=$scratch/tmp  # the file's TMPDIR
elsewhere=$scratch/elsewhere  # its working folder
mkdir "$tmp" "$elsewhere"
# Each background job in a process group of its own, with SIGINT and SIGQUIT not ignored:
# as a terminal starts a program.
set -m

listing() { (cd "$1" 2>/dev/null && find . -mindepth 1 -printf '%p %m %s\n' | LC_ALL=C sort) || echo gone; }
nothing_in_tmp() { test -z "$(ls -A "$tmp")"; }

# The game processes whose working folder is DIR or under it.
games_in() {  # games_in DIR
  local process
  for process in /proc/[0-9]*; do
    [ "$(cat "$process/comm" 2>/dev/null)" = racing-car-game ] || continue
    case "$(readlink "$process/cwd" 2>/dev/null)" in
      "$1" | "$1"/*) echo "${process#/proc/}" ;;
    esac
  done
}

# True once no game plays under $tmp, false if one still does after SECONDS.
no_game_within() {  # no_game_within SECONDS
  local deadline=$((SECONDS + $1))
  while [ -n "$(games_in "$tmp")" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Runs the file with ARGS from $elsewhere; should it start the game, the game fails at once
# (no audio driver). Sets exit_status; output in $scratch/stdout and $scratch/stderr.
run_briefly() {  # run_briefly FILE ARGS...
  (cd "$elsewhere" && "${headless[@]}" SDL_AUDIODRIVER=no-such-driver TMPDIR="$tmp" \
    timeout -s KILL 60 "$@") >"$scratch/stdout" 2>"$scratch/stderr" </dev/null &&
    exit_status=0 || exit_status=$?
}

# --- Options on folders that hold a file: nothing there is removed or changed.
while read -r options; do
  mkdir -p "$scratch/games/saved" "$elsewhere/payload"
  echo keep >"$scratch/games/saved/score"
  echo keep >"$elsewhere/payload/kept"
  games_before=$(listing "$scratch/games")
  elsewhere_before=$(listing "$elsewhere")
  read -r -a arguments <<<"$options"
  run_briefly "$run" "${arguments[@]}"
  check "$options: the folder and its file are untouched" \
    test "$games_before" = "$(listing "$scratch/games")"
  check "$options: the working folder is untouched" \
    test "$elsewhere_before" = "$(listing "$elsewhere")"
  check "$options: it left nothing in TMPDIR" nothing_in_tmp
  check "$options: it did not play, and failed (status $exit_status)" test "$exit_status" != 0
  rm -rf "${tmp:?}"/* "$scratch/games"
done <<OPTIONS
--target $scratch/games
--target .
--keep
--noexec --target $scratch/games
--extract $scratch/games
--extract .
OPTIONS

rm -rf "$elsewhere/payload"

# --extract into a new folder: the game and its assets, nothing else, nothing played.
run_briefly "$run" --extract "$scratch/unpacked"
check "--extract NEW: exit status 0 (got $exit_status)" test "$exit_status" = 0
check "--extract NEW: the game and its assets are there" \
  test -x "$scratch/unpacked/racing-car-game" -a -f "$scratch/unpacked/assets/menu_car.png"
check "--extract NEW: nothing but them" \
  test "$(find "$scratch/unpacked" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' ')" = "assets racing-car-game "
check "--extract NEW: it left nothing in TMPDIR" nothing_in_tmp

# --- Copies cut short or with one byte changed, at places across the file and in its end.
size=$(stat -c %s "$run")
damaged=$scratch/damaged.run
positions="$((size / 8)) $((size / 3)) $((size / 2)) $((size * 7 / 8)) $((size - 40))
  $((size - 32)) $((size - 20)) $((size - 12)) $((size - 6)) $((size - 1))"
for position in $positions; do
  for damage in cut changed; do
    if [ "$damage" = cut ]; then
      head -c "$position" "$run" >"$damaged"
    else
      cp "$run" "$damaged"
      byte=$(od -An -tu1 -j "$position" -N1 "$run" | tr -d ' ')
      printf '%b' "\\$(printf %03o $((byte ^ 0x5a)))" |
        dd of="$damaged" bs=1 seek="$position" conv=notrunc status=none
    fi
    chmod 755 "$damaged"
    run_briefly "$damaged"
    what="$damage at byte $position of $size"
    check "$what: exit status 1 (got $exit_status)" test "$exit_status" = 1
    check "$what: one line on stderr naming the file as damaged, nothing on stdout" \
      test "$(wc -l <"$scratch/stderr")/$(wc -c <"$scratch/stdout")/$(grep -cF "$damaged is damaged" "$scratch/stderr")" = 1/0/1
    check "$what: it wrote nothing in TMPDIR" nothing_in_tmp
  done
done
rm -f "$damaged"

# --- Two copies at once: the second's start leaves the first's folder alone.
start_playing() {  # start_playing: the file in the background, its process ID in $!
  (cd "$elsewhere" && exec "${headless[@]}" TMPDIR="$tmp" "$run") \
    >"$scratch/first.stdout" 2>"$scratch/first.stderr" </dev/null &
}
start_playing
first=$!
if wait_for_file "$tmp/racing-car-game.*/SDL_window*-00000002.bmp" "$first" 60; then
  first_folder=$(dirname "$(compgen -G "$tmp/racing-car-game.*/SDL_window*-00000002.bmp" | head -n 1)")
  on_title_screen() { folders_while_both=$(compgen -G "$tmp/racing-car-game.*" | wc -l); }
  # The second's folder: any but the first's.
  shopt -s extglob
  play_title_then_terminate "$elsewhere" "$tmp/!($(basename "$first_folder"))" \
    env TMPDIR="$tmp" "$run"
  shopt -u extglob
  check "two copies: the second reached its title screen" title_frame_looks_right
  check "two copies: each had a folder of its own (found $folders_while_both)" \
    test "$folders_while_both" = 2
  check "two copies: the second exited with status 0 on SIGTERM (got $exit_status)" \
    test "$exit_status" = 0
  check "two copies: the first still plays in its folder" \
    test -d "$first_folder" -a -n "$(games_in "$first_folder")"
  on_title_screen() { :; }
else
  fail "two copies: the first presented no frame"
fi
kill -TERM "$first" 2>/dev/null || true
wait_for_exit "$first" 30
check "two copies: the first exited with status 0 on SIGTERM (got $exit_status)" test "$exit_status" = 0
check "two copies: they left nothing in TMPDIR" nothing_in_tmp

# --- The file's process ended by SIGQUIT to its process group (Ctrl-\ in a terminal), or
# killed outright: the game ends with it; a folder left behind goes at the next start.
for ending in QUIT-to-the-group KILL-of-the-file; do
  start_playing
  launcher=$!
  if wait_for_file "$tmp/racing-car-game.*/SDL_window*-00000002.bmp" "$launcher" 60; then
    if [ "$ending" = QUIT-to-the-group ]; then kill -QUIT -- "-$launcher"; else kill -KILL "$launcher"; fi
    wait_for_exit "$launcher" 30
    check "$ending: the file's process ended (status $exit_status)" test "$exit_status" != killed
    check "$ending: the game ended within 30 s" no_game_within 30
  else
    fail "$ending: the game presented no frame"
    kill -KILL "$launcher" 2>/dev/null || true
  fi
  left=$(ls -A "$tmp")
  on_title_screen() { entries_at_next_start=$(ls -A "$tmp"); }
  # The next start's folder: any but what was left, whose frames are there already.
  shopt -s extglob
  play_title_then_terminate "$elsewhere" "$tmp/!(${left//$'\n'/|}|.)" env TMPDIR="$tmp" "$run"
  shopt -u extglob
  check "$ending: the next start reached the title screen" title_frame_looks_right
  check "$ending: at the next start only its own folder was there (left: ${left:-none}; then: $entries_at_next_start)" \
    test "$(wc -w <<<"$entries_at_next_start")" = 1 -a -z "$(comm -12 <(echo "$left") <(echo "$entries_at_next_start"))"
  check "$ending: after the next start nothing is left in TMPDIR" nothing_in_tmp
  on_title_screen() { :; }
done
finish
