#!/usr/bin/env bash
# The self-extracting file with TMPDIR on a file system of its own (a tmpfs mounted here, as
# root): where that file system may not run programs (noexec) the file says so in one line
# naming what to do, before it unpacks anything, exits with status 1 and leaves nothing
# there; where it may, the game starts as usual (the check does not refuse a good TMPDIR).
# Usage: run_tmpdir_test.sh RUN_FILE
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
run=$(readlink -f "$1")
tmp=$scratch/tmp
mkdir "$tmp" "$scratch/elsewhere"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: mounting a noexec file system for TMPDIR needs root"
  exit 77
fi
if ! mount -t tmpfs -o noexec,size=64m rcg-tmpdir-test "$tmp" 2>"$scratch/mount"; then
  echo "SKIPPED: cannot mount a tmpfs here: $(cat "$scratch/mount")"
  exit 77
fi
trap 'umount "$tmp" 2>/dev/null || true; end_test' EXIT

nothing_left_behind() { test -z "$(ls -A "$tmp")"; }

# Mount options, then what the file does with TMPDIR there.
while read -r options expected; do
  mount -o "remount,$options" "$tmp"
  case "$expected" in
    refuses)
      (cd "$scratch/elsewhere" && "${headless[@]}" TMPDIR="$tmp" timeout -s KILL 60 "$run") \
        >"$scratch/stdout" 2>"$scratch/stderr" </dev/null && exit_status=0 || exit_status=$?
      cat "$scratch/stderr"
      check "$options: it exited with status 1 (got $exit_status)" test "$exit_status" = 1
      check "$options: it said so in one line on stderr and nothing on stdout" \
        test "$(wc -l <"$scratch/stderr")/$(wc -c <"$scratch/stdout")" = 1/0
      check "$options: the line names the folder and what to do" \
        grep -qF "$tmp; start it as: TMPDIR=<a folder that allows running programs> $run" \
        "$scratch/stderr"
      check "$options: it unpacked nothing and left nothing behind" nothing_left_behind
      ;;
    plays)
      play_title_then_terminate "$scratch/elsewhere" "$tmp/racing-car-game.*" \
        env TMPDIR="$tmp" "$run"
      check "$options: it reached the title screen" title_frame_looks_right
      check "$options: it exited with status 0 on SIGTERM (got $exit_status)" test "$exit_status" = 0
      check "$options: it left nothing behind" nothing_left_behind
      ;;
  esac
done <<'CASES'
noexec refuses
exec plays
CASES
finish
