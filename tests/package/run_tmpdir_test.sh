#!/usr/bin/env bash
# The single-file download and its TMPDIR (as root: each case's TMPDIR is a tmpfs mounted here
# with the case's options, or a folder under the working folder). Where the file may unpack the
# game it plays there; where it may not (missing, read-only, full, out of inodes, noexec) it
# says why in one line that names the folder as an absolute path, exits with status 1 and
# changes nothing there. A relative TMPDIR is taken from the working folder. Whatever stands
# where its folder's name could go, another user's folders included, it neither stops the
# file nor is touched.
# Usage: run_tmpdir_test.sh RUN_FILE
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
run=$(readlink -f "$1")
tmp=$scratch/tmp
elsewhere=$scratch/elsewhere
mkdir "$tmp" "$elsewhere" "$elsewhere/sub"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: mounting file systems for TMPDIR needs root"
  exit 77
fi
if ! mount -t tmpfs -o size=1m rcg-tmpdir-test "$tmp" 2>"$scratch/mount"; then
  echo "SKIPPED: cannot mount a tmpfs here: $(cat "$scratch/mount")"
  exit 77
fi
umount "$tmp"
trap 'umount "$tmp" 2>/dev/null || true; end_test' EXIT

# Every name, owner, mode and size below DIR, to compare before and after.
listing() { (cd "$1" && find . -mindepth 1 -printf '%p %u %m %s\n' | LC_ALL=C sort); }

# Fills the file system of $tmp: its bytes, or its inodes.
fill_bytes() { dd if=/dev/zero of="$tmp/filler" bs=64k 2>/dev/null || true; }
fill_inodes() {
  local count=0
  while touch "$tmp/file-$count" 2>/dev/null; do count=$((count + 1)); done
}

# A folder of user nobody with a name of the launcher's own pattern, marked and not locked, as
# an abandoned folder of this user's would be (start_command adds another).
occupy_names() {
  mkdir -m 700 "$tmp/racing-car-game.AbCdEf"
  touch "$tmp/racing-car-game.AbCdEf/.locked-by-its-launcher" "$tmp/racing-car-game.AbCdEf/kept"
  chown -R nobody "$tmp/racing-car-game.AbCdEf"
}

# The command that starts the file: for the case "occupied", through a shell that first makes
# the folder a self-extractor would name after its process ID (exec keeps the ID), as nobody.
start_command() {  # start_command CASE TMPDIR_VALUE
  local -a command=(env TMPDIR="$2")
  if [ "$1" = occupied ]; then
    # shellcheck disable=SC2016  # expanded by that shell
    command+=(sh -c 'mkdir -m 700 "$1/selfgz$$" && touch "$1/selfgz$$/kept" &&
      chown -R nobody "$1/selfgz$$" && exec "$0"' "$run" "$tmp")
  else
    command+=("$run")
  fi
  printf '%s\0' "${command[@]}"
}

# case | mount options ("-": a plain folder) | what to fill | TMPDIR (relative ones are taken
# from $elsewhere) | refuses:<reason in the line> or plays
while IFS='|' read -r name options filling tmpdir expected; do
  [ -n "$name" ] || continue
  if [ "$options" != - ]; then mount -t tmpfs -o "$options" rcg-tmpdir-test "$tmp"; fi
  case "$filling" in
    bytes) fill_bytes ;;
    inodes) fill_inodes ;;
    occupied) occupy_names ;;
  esac
  case "$tmpdir" in
    /*) shown=$tmpdir ;;
    .) shown=$elsewhere ;;
    *) shown=$elsewhere/$tmpdir ;;
  esac
  [ "$options" = - ] || mount -o "remount,$options" "$tmp"
  before=$(listing "$tmp")
  elsewhere_before=$(listing "$elsewhere")
  mapfile -d '' command < <(start_command "$filling" "$tmpdir")
  case "$expected" in
    refuses:*)
      reason=${expected#refuses:}
      # Should it start the game after all, the game fails at once (no audio driver).
      (cd "$elsewhere" && "${headless[@]}" SDL_AUDIODRIVER=no-such-driver timeout -s KILL 60 \
        "${command[@]}") >"$scratch/stdout" 2>"$scratch/stderr" </dev/null && exit_status=0 || exit_status=$?
      cat "$scratch/stderr"
      check "$name: it exited with status 1 (got $exit_status)" test "$exit_status" = 1
      check "$name: it said so in one line on stderr and nothing on stdout" \
        test "$(wc -l <"$scratch/stderr")/$(wc -c <"$scratch/stdout")" = 1/0
      check "$name: the line names the absolute folder, why ($reason) and what to do" \
        grep -qF "cannot unpack into $shown: $reason" "$scratch/stderr"
      check "$name: the line says how to start it instead" \
        grep -qE "; start it as: TMPDIR=<[^>]*> $run\$" "$scratch/stderr"
      ;;
    plays)
      game_dirs="$tmp/racing-car-game.*"
      [ "$tmpdir" = . ] && game_dirs="$elsewhere/racing-car-game.*"
      [ "$tmpdir" = sub ] && game_dirs="$elsewhere/sub/racing-car-game.*"
      play_title_then_terminate "$elsewhere" "$game_dirs" "${command[@]}"
      check "$name: it reached the title screen" title_frame_looks_right
      check "$name: it exited with status 0 on SIGTERM (got $exit_status)" test "$exit_status" = 0
      ;;
  esac
  after=$(listing "$tmp")
  if [ "$filling" = occupied ]; then
    check "$name: the folder made where a self-extractor's name would go is still there" \
      test -n "$(compgen -G "$tmp/selfgz*/kept")"
    after=$(grep -v '^\./selfgz' <<<"$after" || true)
  fi
  check "$name: it changed nothing in TMPDIR (another user's folders there included)" \
    test "$before" = "$after"
  check "$name: it changed nothing in the working folder" \
    test "$elsewhere_before" = "$(listing "$elsewhere")"
  if [ "$options" != - ]; then umount "$tmp"; fi
done <<CASES
noexec|noexec,size=64m|-|$tmp|refuses:it does not allow running programs (mounted noexec)
exec|exec,size=64m|-|$tmp|plays
read-only|ro,size=64m|-|$tmp|refuses:it is read-only
full|size=4m|bytes|$tmp|refuses:it is full
out of inodes|size=64m,nr_inodes=64|inodes|$tmp|refuses:it has no room for
missing|-|-|$tmp/missing|refuses:there is no such folder
relative, missing|-|-|missing|refuses:there is no such folder
relative, the working folder|-|-|.|plays
relative, a folder in it|-|-|sub|plays
names occupied by another user|size=64m|occupied|$tmp|plays
CASES
finish
