# What the package scripts (scripts/package, package-windows, package-web) share: their
# options, the files' time, the folder they work in, the zips' licences and the reproducible zip.

# Reads --build-dir DIR and --output-dir DIR into build_dir and output_dir, whose defaults the
# caller sets; FLAG, the option that chose the script (--windows, --web), is passed over. Anything
# else prints USAGE and exits with status 2.
read_package_options() {  # read_package_options USAGE FLAG "$@"
  local usage=$1 flag=$2
  shift 2
  while [ $# -gt 0 ]; do
    case "$1" in
      --build-dir|--output-dir)
        [ -n "${2:-}" ] || { echo "$usage" >&2; exit 2; }
        if [ "$1" = --build-dir ]; then build_dir=$2; else output_dir=$2; fi
        shift 2 ;;
      *)
        [ -n "$flag" ] && [ "$1" = "$flag" ] || { echo "$usage" >&2; exit 2; }
        shift ;;
    esac
  done
}

# Every date in a package is the last commit's, unless SOURCE_DATE_EPOCH is set already.
export_source_date_epoch() {
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) || {
      echo "scripts/package: not a git checkout; set SOURCE_DATE_EPOCH to the files' time" >&2
      exit 1
    }
  fi
  export SOURCE_DATE_EPOCH
}

# Makes output_dir (absolute from then on) and a folder `work` inside it, removed on exit.
make_work_folder() {
  mkdir -p "$output_dir"
  output_dir=$(cd "$output_dir" && pwd)
  work=$(mktemp -d "$output_dir/.work.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

# Copies into DEST the licences that a zip carries beside a game built in BUILD_DIR: the game's
# (LICENSE), the font's, and those of the libraries built into it, which scripts/build-deps
# installs in PREFIX/share/licenses/LIBRARY/ of the prefix the tree was configured with (its
# CMAKE_FIND_ROOT_PATH), each as LIBRARY-FILE. Run from the source tree.
copy_zip_licences() {  # copy_zip_licences BUILD_DIR DEST
  local prefix library licence
  prefix=$(grep '^CMAKE_FIND_ROOT_PATH:' "$1/CMakeCache.txt" | cut -d= -f2-)
  if ! compgen -G "$prefix/share/licenses/*/*" >/dev/null; then
    echo "scripts/package: no licence of a library under '$prefix/share/licenses' (the prefix of $1)" >&2
    exit 1
  fi
  mkdir -p "$2"
  cp LICENSE "$2/racing-car-game-LICENSE.txt"
  cp assets/NanumGothicCoding-LICENSE.txt "$2/"
  for library in "$prefix"/share/licenses/*/; do
    for licence in "$library"*; do
      cp "$licence" "$2/$(basename "$library")-$(basename "$licence")"
    done
  done
}

# Zips everything below FROM into ZIP so that the same tree zips to the same bytes: every
# file and folder with the time of SOURCE_DATE_EPOCH, the names sorted, no extra attributes.
zip_reproducibly() {  # zip_reproducibly FROM ZIP
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "$2"
  (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | zip -q -X -9 -@ "$2")
}
