#!/usr/bin/env bash
# Builds the Windows zip in BUILD_DIR (scripts/package --windows), unzips it into
# UNZIP_DIR for the end-to-end tests, and checks that it holds what a player needs.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR OUTPUT_DIR UNZIP_DIR VERSION
set -euo pipefail
source_dir=$1 build_dir=$2 output_dir=$3 unzip_dir=$4 version=$5

zip=$("$source_dir/scripts/package" --windows --build-dir "$build_dir" --output-dir "$output_dir" | tail -n 1)
expected=$output_dir/racing-car-game-$version-windows-x86_64.zip
[ "$zip" = "$expected" ] || { echo "the zip is '$zip', expected '$expected'"; exit 1; }

rm -rf "$unzip_dir"
mkdir -p "$unzip_dir"
unzip -q "$zip" -d "$unzip_dir"
folder=$unzip_dir/racing-car-game-$version
problems=0
need() {
  if [ ! -s "$folder/$1" ]; then
    echo "missing from the zip: racing-car-game-$version/$1"
    problems=$((problems + 1))
  fi
}
need racing-car-game.exe
need README.txt
for asset in $(cd "$source_dir" && find assets -type f | LC_ALL=C sort); do need "$asset"; done
"$source_dir/tests/package/zip_licences_test.sh" "$zip" "racing-car-game-$version" ||
  problems=$((problems + 1))
for topic in "SmartScreen" "Run anyway" "Arrow keys" "Space" "racing-car-game.exe"; do
  grep -q "$topic" "$folder/README.txt" || { echo "README.txt does not mention '$topic'"; problems=$((problems + 1)); }
done
# Nothing but the folder at the top of the zip.
tops=$(unzip -Z1 "$zip" | cut -d/ -f1 | sort -u)
[ "$tops" = "racing-car-game-$version" ] || { echo "top level of the zip: $tops"; problems=$((problems + 1)); }
[ "$problems" -eq 0 ] || exit 1
echo "$zip: $(unzip -Z1 "$zip" | wc -l) entries, unzipped in $folder"
