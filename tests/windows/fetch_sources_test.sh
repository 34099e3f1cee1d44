#!/usr/bin/env bash
# scripts/fetch-debian-sources on a source package made here (already "downloaded", so no
# network): it unpacks a package whose .dsc has the pinned SHA-256 and whose files match the
# .dsc, and refuses, naming the problem, a wrong pin, a changed file and a malformed spec.
# Usage: fetch_sources_test.sh FETCH_SCRIPT WORK_DIR
set -euo pipefail
fetch=$1
work=$2
rm -rf "$work"
mkdir -p "$work/package/rcgfix-1.0/debian/source"

# A tiny native source package.
package=$work/package/rcgfix-1.0
echo "3.0 (native)" >"$package/debian/source/format"
printf 'Source: rcgfix\nMaintainer: Fixture <fixture@example.invalid>\n\nPackage: rcgfix\nArchitecture: all\nDescription: fixture\n fixture\n' \
  >"$package/debian/control"
printf 'rcgfix (1.0) unstable; urgency=low\n\n  * Fixture.\n\n -- Fixture <fixture@example.invalid>  Thu, 01 Jan 2026 00:00:00 +0000\n' \
  >"$package/debian/changelog"
echo "the unpacked contents" >"$package/contents.txt"
(cd "$work/package" && dpkg-source -b rcgfix-1.0 >/dev/null 2>&1)
pin=$(sha256sum "$work/package/rcgfix_1.0.dsc" | cut -d' ' -f1)

# Each case: a fresh destination with the package in its download folder, damaged by a step.
failures=0
run_case() {
  local name=$1 damage=$2 spec=$3 want_status=$4 want_text=$5
  local dest=$work/case-${name// /-}
  mkdir -p "$dest/download/rcgfix-1.0"
  cp "$work/package/rcgfix_1.0.dsc" "$work/package/rcgfix_1.0.tar.xz" "$dest/download/rcgfix-1.0/"
  (cd "$dest/download/rcgfix-1.0" && eval "$damage")
  local status=0
  local output
  output=$("$fetch" "$dest" "$spec" 2>&1) || status=$?
  if [ "$status" -ne "$want_status" ] || ! grep -q -- "$want_text" <<<"$output"; then
    echo "FAIL $name: expected status $want_status and \"$want_text\", got status $status:"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

run_case "intact" ":" "rcgfix=1.0=$pin" 0 "rcgfix 1.0 unpacked in"
run_case "wrong pin" ":" "rcgfix=1.0=$(printf '0%.0s' {1..64})" 1 "has SHA-256 $pin, expected 0000"
run_case "tarball changed" "echo extra >>rcgfix_1.0.tar.xz" "rcgfix=1.0=$pin" 1 "does not match the SHA-256 written in it"
run_case "tarball missing" "rm rcgfix_1.0.tar.xz" "rcgfix=1.0=$pin" 1 "does not match the SHA-256 written in it"
run_case "no digest" ":" "rcgfix=1.0" 2 "is not SOURCE=VERSION=DSC_SHA256"

unpacked=$work/case-intact/rcgfix-1.0/contents.txt
if [ "$(cat "$unpacked" 2>/dev/null)" != "the unpacked contents" ]; then
  echo "FAIL intact: $unpacked does not hold the package's file"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
