#!/usr/bin/env bash
# The single-file download and the game in it run on any x86-64 Linux with glibc 2.31 or later
# and nothing else installed: the file's launcher and the game ask for no symbol version of
# glibc above 2.31 and none of the C++ runtime or libgcc (linked in), their NEEDED entries are
# glibc's own libraries, and the back ends SDL2 loads from the system at run time are all in
# the game. The file stays small.
# Usage: run_binary_test.sh RUN_FILE
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
run=$(readlink -f "$1")

glibc_libraries='libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-x86-64.so.2'
# What SDL2 loads for X11 (with the message box), Wayland (with libdecor, which draws the title
# bar where the compositor draws none), ALSA and PulseAudio (which PipeWire's pipewire-pulse
# serves too), and udev for game controllers coming and going.
back_ends='libX11.so.6 libXext.so.6 libXcursor.so.1 libXi.so.6 libXrandr.so.2 libXss.so.1
  libXfixes.so.3 libwayland-client.so.0 libwayland-cursor.so.0 libwayland-egl.so.1
  libxkbcommon.so.0 libEGL.so.1 libdecor-0.so.0 libasound.so.2 libpulse-simple.so.0 libudev.so.1'
max_size=$((10 * 1024 * 1024))

"$run" --extract "$scratch/payload" >/dev/null 2>&1 ||
  { fail "$run did not unpack with --extract"; finish; }
game=$scratch/payload/racing-car-game

# The launcher is the ELF file at the front of the .run.
for program in launcher game; do
  file=$game
  [ "$program" = launcher ] && file=$run
  highest=$(objdump -T "$file" | grep -oE '\bGLIBC_[0-9]+(\.[0-9]+)*' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
  check "$program: the highest glibc symbol version it asks for is at most 2.31 (got ${highest:-none})" \
    test "$(printf '%s\n' "${highest:-0}" 2.31 | sort -V | tail -n 1)" = 2.31
  others=$(objdump -T "$file" | grep -oE '\b(GLIBCXX|CXXABI|GCC)_[0-9.]+' | sort -u | tr '\n' ' ' || true)
  check "$program: it asks for no C++ runtime or libgcc symbol (got: ${others:-none})" test -z "$others"

  needed=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
  foreign=
  for library in $needed; do
    [[ " $glibc_libraries " == *" $library "* ]] || foreign="$foreign $library"
  done
  check "$program: it needs libc.so.6 (NEEDED: $needed)" grep -qw libc.so.6 <<<"$needed"
  check "$program: it needs no library but glibc's (others:${foreign:- none})" test -z "$foreign"
done

names=$(strings -n 8 "$game" | grep -E '^lib[A-Za-z0-9_.+-]*\.so(\.[0-9]+)*$' | sort -u)
for library in $back_ends; do
  check "SDL2 in it loads $library at run time" grep -qxF "$library" <<<"$names"
done

size=$(stat -c %s "$run")
check "the file is at most 10 MB (is $size bytes)" test "$size" -le "$max_size"
finish
