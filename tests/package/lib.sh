# shellcheck shell=bash disable=SC2034  # exit_status is read by the tests
# Helpers shared by the packaging tests (sourced by bash).
#
# The game runs under the dummy video and audio drivers with SDL_VIDEO_DUMMY_SAVE_FRAMES,
# which makes SDL write every presented frame as SDL_window<id>-<frame number>.bmp into the
# game's working directory: the first frame's presence shows that the game started in its
# asset root and presented a screen, and its picture that it was the title screen.
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/rcg-package-test.XXXXXX")

# A game that a faulty package left running here (its working directory under $scratch) is
# ended with the test, whose files are then removed.
end_test() {
  local process
  for process in /proc/[0-9]*; do
    [ "$(cat "$process/comm" 2>/dev/null)" = racing-car-game ] || continue
    case "$(readlink "$process/cwd" 2>/dev/null)" in
      "$scratch"/*) kill -KILL "${process#/proc/}" 2>/dev/null || true ;;
    esac
  done
  rm -rf "$scratch"
}
trap end_test EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
check() {  # check DESCRIPTION COMMAND...
  local description=$1
  shift
  if "$@"; then pass "$description"; else fail "$description"; fi
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# Prefix of a command that runs it under the dummy drivers, saving frames.
headless=(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  SDL_VIDEO_DUMMY_SAVE_FRAMES=1)

# Waits until a file matching GLOB exists or process PID has ended; at most SECONDS.
wait_for_file() {  # wait_for_file GLOB PID SECONDS
  local glob=$1 pid=$2 tenths=$(($3 * 10))
  while [ "$tenths" -gt 0 ]; do
    compgen -G "$glob" >/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
    tenths=$((tenths - 1))
  done
  return 1
}

# Waits for process PID (a child of this shell) to end, killing it after SECONDS; sets
# exit_status (the process's exit status, or "killed").
wait_for_exit() {  # wait_for_exit PID SECONDS
  local pid=$1 tenths=$(($2 * 10))
  while [ "$tenths" -gt 0 ] && kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
    tenths=$((tenths - 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit_status=killed
    return
  fi
  exit_status=0
  wait "$pid" || exit_status=$?
}

# Starts COMMAND headless in the background from directory FROM, waits until the game, whose
# working directory is GAME_DIR_GLOB, has presented two frames (so the first is complete), keeps
# the first as $scratch/title.bmp, then sends SIGTERM (or $stop_signal) to COMMAND and waits for
# it to end.
# Sets exit_status; COMMAND's output is in $scratch/stdout and $scratch/stderr.
play_title_then_terminate() {  # play_title_then_terminate FROM GAME_DIR_GLOB COMMAND...
  local from=$1 game_dir_glob=$2
  shift 2
  rm -f "$scratch/title.bmp"
  (cd "$from" && exec "${headless[@]}" "$@") >"$scratch/stdout" 2>"$scratch/stderr" </dev/null &
  local pid=$!
  if wait_for_file "$game_dir_glob/SDL_window*-00000002.bmp" "$pid" 60; then
    cp "$(compgen -G "$game_dir_glob/SDL_window*-00000001.bmp" | head -n 1)" "$scratch/title.bmp"
    on_title_screen
    kill -"$stop_signal" "$pid"
  else
    fail "the game presented no frame in $game_dir_glob (it ended first, or 60 s passed)"
  fi
  wait_for_exit "$pid" 30
}

stop_signal=TERM

# Hook run while the game shows its title screen (tests may redefine it).
on_title_screen() { :; }

# True when $scratch/title.bmp is a 480x800 picture of many colours (the title screen's
# picture and text), not an empty or single-coloured screen.
title_frame_looks_right() {
  [ -f "$scratch/title.bmp" ] || return 1
  local size colours
  read -r size colours < <(identify -format '%wx%h %k\n' "$scratch/title.bmp")
  [ "$size" = 480x800 ] && [ "$colours" -gt 100 ]
}
