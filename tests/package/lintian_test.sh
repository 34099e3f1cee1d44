#!/usr/bin/env bash
# lintian, as a Debian maintainer runs it (every tag, pedantic and experimental ones too),
# reports no error and no warning on the package. The one tag the package overrides, with
# its reason, is in packaging/debian/lintian-overrides. Information tags are shown and
# allowed; today there is none.
# Usage: lintian_test.sh DEB
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
deb=$1

# lintian warns that it runs as root; that line is about the machine, not the package.
lintian -EvIL +pedantic --show-overrides "$deb" >"$scratch/lintian" 2>&1 || true
grep -v '^running with root privileges' "$scratch/lintian" || true
# The overridden tag, shown as such, proves that lintian read this package and its overrides.
check "lintian checked the package and read its overrides" \
  grep -q '^O: racing-car-game: initial-upload-closes-no-bugs' "$scratch/lintian"
check "lintian reports no error" bash -c "! grep -q '^E: ' '$scratch/lintian'"
check "lintian reports no warning" bash -c "! grep -q '^W: ' '$scratch/lintian'"
finish
