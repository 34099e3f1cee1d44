#!/usr/bin/env bash
# Two builds of the packages from the same commit are byte-identical: this makes them again in
# another build tree (compiled anew) and another output directory, a second or more later, and
# compares every file with the first build's.
# Usage: reproducible_test.sh SCRIPTS_PACKAGE FIRST_DIST BUILD_DIR SECOND_DIST
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
package=$1
first=$2
build_dir=$3
second=$4

rm -rf "$build_dir" "$second"
sleep 1  # so that a time taken from the clock would differ
"$package" --build-dir "$build_dir" --output-dir "$second" >/dev/null
for file in "$first"/*.deb "$first"/*.run; do
  name=$(basename "$file")
  check "$name is byte-identical in the second build" cmp "$file" "$second/$name"
done
check "the second build made the same files" \
  test "$(cd "$first" && ls)" = "$(cd "$second" && ls)"
finish
