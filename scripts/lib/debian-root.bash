# Minimal Debian roots made from this machine's apt archive; sourced (after apt-sources.bash)
# by the scripts that build or test in one. They need root.

# The archive this machine installs from: the first "deb" source of its own release.
debian_root_archive() {
  local suite archive
  suite=$(machine_release) || return 1
  archive=$(machine_deb_entries "$suite" | awk -v suite="$suite" '$2 == suite { print $1; exit }')
  if [ -z "$archive" ]; then
    echo "$(basename "$0"): no 'deb' source for $suite in this machine's apt sources" >&2
    return 1
  fi
  echo "$archive"
}

# Prints the folder of the minimal root (debootstrap --variant=minbase) of RELEASE, kept under
# the cache folder and made first when it is not there yet (or anew with "rebuild").
debian_base_root() {  # debian_base_root RELEASE [rebuild]
  local release=$1 rebuild=${2:-} archive cache base bootstrap_script
  archive=$(debian_root_archive) || return 1
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/racing-car-game/fresh-machine
  base=$cache/$release-minbase
  mkdir -p "$cache"
  # A debootstrap older than the release has no script of that name; testing is bootstrapped
  # as sid is.
  bootstrap_script=/usr/share/debootstrap/scripts/$release
  [ -e "$bootstrap_script" ] || bootstrap_script=/usr/share/debootstrap/scripts/sid
  (
    # One debootstrap per release at a time; a second caller waits and takes its root.
    exec 9>"$cache/$release-minbase.lock"
    flock 9
    if [ "$rebuild" = rebuild ] || [ ! -f "$base/.complete" ]; then
      echo "== building a minimal $release root from $archive (kept in $base)" >&2
      rm -rf --one-file-system "$base"
      debootstrap --variant=minbase "$release" "$base" "$archive" "$bootstrap_script" >&2
      touch "$base/.complete"
    fi
  ) || return 1
  echo "$base"
}

# What every new machine of this kind has: its apt sources, naming ROOT's release where this
# machine's names its own (bookworm-security becomes bullseye-security), and its name service.
debian_root_configure() {  # debian_root_configure ROOT RELEASE
  local root=$1 release=$2 suite file
  suite=$(machine_release) || return 1
  rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed "s/\<$suite\>/$release/g" "$file" >"$root$file"
  done
  # Only the machine's own settings (a proxy, a cache policy): the files that packages install
  # there are the root's packages' business, and an older release's copy would stop dpkg at a
  # configuration-file question.
  for file in /etc/apt/apt.conf.d/*; do
    dpkg -S "$file" >/dev/null 2>&1 || cp -a "$file" "$root/etc/apt/apt.conf.d/"
  done
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}
