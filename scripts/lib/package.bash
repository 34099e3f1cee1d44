# What the package scripts (scripts/package, package-windows, package-web) share: their
# options, the files' time, the folder they work in and the reproducible zip.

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

# Zips everything below FROM into ZIP so that the same tree zips to the same bytes: every
# file and folder with the time of SOURCE_DATE_EPOCH, the names sorted, no extra attributes.
zip_reproducibly() {  # zip_reproducibly FROM ZIP
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "$2"
  (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | zip -q -X -9 -@ "$2")
}
