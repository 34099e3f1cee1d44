# Reads this machine's apt sources; sourced by the scripts that need its archive.

# Prints "URI SUITE SIGNED_BY" for each "deb" entry of RELEASE (its codename and the
# codename's -updates and -security suites) in the machine's sources: one-line entries in
# sources.list and *.list, deb822 paragraphs in *.sources.
machine_deb_entries() {
  local release=$1 file
  local files=()
  [ -r /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for file in /etc/apt/sources.list.d/*.list; do [ -r "$file" ] && files+=("$file"); done
  for file in "${files[@]}"; do
    awk -v release="$release" '
      { sub(/#.*/, "") }
      $1 != "deb" { next }
      {
        i = 2; signed = ""
        if ($i ~ /^\[/) {
          while (i <= NF) {
            if ($i ~ /signed-by=/) { signed = $i; sub(/.*signed-by=/, "", signed); sub(/\]$/, "", signed) }
            if ($i ~ /\]$/) { i++; break }
            i++
          }
        }
        uri = $i; suite = $(i + 1)
        if (suite == release || index(suite, release "-") == 1) print uri, suite, (signed == "" ? "-" : signed)
      }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -r "$file" ] || continue
    awk -v release="$release" '
      function flush(   u, s, nu, ns, us, ss) {
        if (types ~ /(^| )deb( |$)/ && enabled != "no") {
          nu = split(uris, us, " "); ns = split(suites, ss, " ")
          for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++)
            if (ss[s] == release || index(ss[s], release "-") == 1)
              print us[u], ss[s], (signed == "" ? "-" : signed)
        }
        types = uris = suites = signed = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[A-Za-z-]+:/ {
        key = tolower($1); sub(/:$/, "", key); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        if (key == "types") types = value
        else if (key == "uris") uris = value
        else if (key == "suites") suites = value
        else if (key == "signed-by") signed = value
        else if (key == "enabled") enabled = tolower(value)
      }
      END { flush() }' "$file"
  done
}

# The machine's release codename, from /etc/os-release.
machine_release() {
  local name=
  # shellcheck source=/dev/null
  [ -r /etc/os-release ] && name=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [ -z "$name" ]; then
    echo "$(basename "$0"): /etc/os-release names no release codename" >&2
    return 1
  fi
  echo "$name"
}
