#!/usr/bin/env bash
# The menu entry and the software centres' data in the package: their validators accept them
# (appstreamcli in its pedantic mode, without the network), and what they name is in the
# package: the menu entry the metainfo launches, the program it provides, the icon.
# Usage: metadata_test.sh DEB
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
deb=$1
root=$scratch/root
dpkg-deb -x "$deb" "$root"

desktop=$root/usr/share/applications/racing-car-game.desktop
metainfos=("$root"/usr/share/metainfo/*.metainfo.xml)
metainfo=${metainfos[0]}
check "the package holds one metainfo file" test "${#metainfos[@]}" = 1 -a -f "$metainfo"

check "desktop-file-validate accepts the menu entry" desktop-file-validate "$desktop"
appstreamcli validate --pedantic --no-net "$metainfo" >"$scratch/appstream" 2>&1 &&
  appstream_status=0 || appstream_status=$?
cat "$scratch/appstream"
check "appstreamcli validate --pedantic accepts the metainfo (status $appstream_status)" \
  test "$appstream_status" = 0
# Its one information: the id's top-level domain is the reserved "invalid" (see the file).
check "appstreamcli reports no error, warning or pedantic issue" \
  bash -c "! grep -qE '^[EWP]: ' '$scratch/appstream'"

# metainfo_value XPATH: the text of the first element at XPATH in the metainfo.
metainfo_value() {
  python3 - "$metainfo" "$1" <<'PY'
import sys
import xml.etree.ElementTree as ET
element = ET.parse(sys.argv[1]).getroot().find(sys.argv[2])
print("" if element is None else (element.text or "").strip())
PY
}
check "the metainfo file is named after its id" \
  test "$(basename "$metainfo")" = "$(metainfo_value id).metainfo.xml"
check "the metainfo launches the packaged menu entry" \
  test "$(metainfo_value "launchable[@type='desktop-id']")" = "$(basename "$desktop")"
check "the metainfo provides the packaged launcher" \
  test -x "$root/usr/games/$(metainfo_value provides/binary)"
check "the metainfo's screenshot has a caption" test -n "$(metainfo_value screenshots/screenshot/caption)"
check "the metainfo has an OARS content rating" \
  test -n "$(metainfo_value "content_rating[@type='oars-1.1']/content_attribute")"
check "the metainfo names the content licences" test -n "$(metainfo_value project_license)"

desktop_value() { sed -n "s/^$1=//p" "$desktop"; }
icon=$(desktop_value Icon)
check "the menu entry's icon is named after the package" test "$icon" = racing-car-game
for size in 16 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
  check "the icon is drawn at ${size}x$size" \
    test "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x$size"
done
check "the icon is there as SVG too" \
  grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg"
finish
