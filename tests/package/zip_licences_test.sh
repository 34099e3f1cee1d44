#!/usr/bin/env bash
# The licences a zip of the game carries (the Windows zip and the browser's, both gathered by
# copy_zip_licences in scripts/lib/package.bash), read from the zip itself: the game's, the
# font's, and those of the libraries built into the game, each the licence it names.
# Usage: zip_licences_test.sh ZIP FOLDER   (FOLDER: where licenses/ is inside the zip, or .)
set -euo pipefail
zip=$1 licenses=${2%/}/licenses
licenses=${licenses#./}

problems=0
# holds FILE PHRASE: licenses/FILE is in the zip and says PHRASE.
holds() {
  if ! unzip -p "$zip" "$licenses/$1" 2>/dev/null | grep -q -- "$2"; then
    echo "$zip: $licenses/$1 is missing or does not say \"$2\""
    problems=$((problems + 1))
  fi
}
holds racing-car-game-LICENSE.txt "Permission is hereby granted, free of charge"
holds NanumGothicCoding-LICENSE.txt "SIL OPEN FONT LICENSE"
for library in SDL2 SDL2_image SDL2_mixer SDL2_ttf; do
  holds "$library-LICENSE.txt" "This software is provided 'as-is'"
done
holds FreeType-FTL.TXT "The FreeType Project LICENSE"
[ "$problems" -eq 0 ] || exit 1
echo "$zip: $(unzip -Z1 "$zip" "$licenses/*" | grep -vc /$) licences in $licenses/"
