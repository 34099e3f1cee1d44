#!/usr/bin/env bash
# CPU of the whole game process while it races under Xvfb, measured from
# outside through /proc: once as the game ships (SDL_HINT_FRAMEBUFFER_ACCELERATION
# set to "0" by the game: the native X11 framebuffer) and once with
# SDL_FRAMEBUFFER_ACCELERATION=1 in the environment, which outranks the game's
# normal-priority hint and makes SDL present through OpenGL (Mesa's software
# llvmpipe here).
#
# Usage: bench/xvfb_cpu.sh GAME_BINARY [SECONDS]
# Starts Xvfb and the game from the repository root, presses Space, lets the
# 4-second pause at the race start go by and then counts SECONDS (10) of
# frames. Frames only: whenever the game sleeps in a pause (the 1 s after a
# crash, the 4 s at a race start) the interval is left out and Space is pressed,
# so that the next race starts at once. Prints RESULT lines for scripts/bench.
# XVFB_CPU_MODES="native opengl" (the default) chooses the runs.
set -euo pipefail
game=$(realpath "${1:?usage: bench/xvfb_cpu.sh GAME_BINARY [SECONDS]}")
seconds=${2:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=../scripts/lib/xvfb.bash
. "$root/scripts/lib/xvfb.bash"

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "xvfb_cpu: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_own_xvfb 1024x900x24 "$work/xvfb.log" -noreset
xvfb_pid=$xvfb
export DISPLAY=$display

clock_ticks=$(getconf CLK_TCK)

# utime + stime of a whole process (all its threads, live and gone), in ticks.
process_ticks() {
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }  # the fields after the command name
  # shellcheck disable=SC2086
  set -- $stat
  echo $(( ${12} + ${13} ))
}

# How many times the main thread has been put on a CPU.
main_thread_runs() {
  local _on_cpu _waiting slices
  read -r _on_cpu _waiting slices <"/proc/$1/task/$1/schedstat"
  echo "$slices"
}

now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }

# measure LABEL [ENV...]: prints "percent active_seconds window_seconds pauses xvfb_percent threads"
measure() {
  local label=$1
  shift
  env "$@" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$game" >"$work/game-$label.log" 2>&1 &
  game_pid=$!
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Racing Car Game$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "xvfb_cpu: the game's window did not appear" >&2; cat "$work/game-$label.log" >&2; exit 1; }
  xdotool windowfocus --sync "$window"
  sleep 0.5
  xdotool key space
  sleep 5  # the 4-second pause at the race start, and a second of racing

  local active_us=0 active_ticks=0 pauses=0 in_pause=0
  local start_us last_us last_runs last_ticks xvfb_start
  start_us=$(now_us); last_us=$start_us
  last_runs=$(main_thread_runs "$game_pid")
  last_ticks=$(process_ticks "$game_pid")
  xvfb_start=$(process_ticks "$xvfb_pid")
  local xvfb_active=0 xvfb_last=$xvfb_start
  while [ "$active_us" -lt $(( seconds * 1000000 )) ]; do
    sleep 0.1
    local t runs ticks xt
    t=$(now_us); runs=$(main_thread_runs "$game_pid"); ticks=$(process_ticks "$game_pid")
    xt=$(process_ticks "$xvfb_pid")
    if [ $(( runs - last_runs )) -le 1 ]; then
      # The main thread slept through the whole interval: a pause, not frames.
      if [ "$in_pause" -eq 0 ]; then
        pauses=$(( pauses + 1 ))
        xdotool key space
      fi
      in_pause=1
    else
      in_pause=0
      active_us=$(( active_us + t - last_us ))
      active_ticks=$(( active_ticks + ticks - last_ticks ))
      xvfb_active=$(( xvfb_active + xt - xvfb_last ))
    fi
    last_us=$t; last_runs=$runs; last_ticks=$ticks; xvfb_last=$xt
    if [ $(( t - start_us )) -gt $(( seconds * 6000000 )) ]; then
      echo "xvfb_cpu: the game spent most of the time in pauses" >&2
      break
    fi
  done
  local threads
  threads=$(ls "/proc/$game_pid/task" | wc -l)
  kill -TERM "$game_pid"  # SDL turns SIGTERM into a quit request
  wait "$game_pid" || true
  game_pid=""
  awk -v ticks="$active_ticks" -v us="$active_us" -v hz="$clock_ticks" -v total="$(( last_us - start_us ))" \
      -v pauses="$pauses" -v xticks="$xvfb_active" -v threads="$threads" 'BEGIN {
    printf "%.1f %.1f %.1f %d %.1f %d\n", 100 * ticks / hz / (us / 1e6), us / 1e6, total / 1e6,
           pauses, 100 * xticks / hz / (us / 1e6), threads }'
}

report() {
  local figure=$1 target=$2 limit=$3
  shift 3
  local percent active window pauses xvfb threads
  measure "$@" >"$work/figures"
  read -r percent active window pauses xvfb threads <"$work/figures"
  local measured="$percent % of one core over $active s of frames ($pauses pauses left out, $threads threads; Xvfb itself $xvfb %)"
  local verdict=info
  if [ -n "$limit" ]; then
    verdict=$(awk -v p="$percent" -v l="$limit" 'BEGIN { print (p <= l) ? "met" : "MISSED" }')
  fi
  printf 'RESULT\t%s\t%s\t%s\t%s\n' "$figure" "$measured" "$target" "$verdict"
}

for mode in ${XVFB_CPU_MODES:-native opengl}; do
  case "$mode" in
    native) report "game process CPU racing under Xvfb (native X11 framebuffer, as shipped)" \
              "<= 6 %" 6 native ;;
    opengl) report "same, SDL_FRAMEBUFFER_ACCELERATION=1 (OpenGL via llvmpipe)" "-" "" opengl \
              SDL_FRAMEBUFFER_ACCELERATION=1 ;;
    *) echo "xvfb_cpu: unknown mode $mode" >&2; exit 2 ;;
  esac
done
