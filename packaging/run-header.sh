# shellcheck shell=sh disable=SC1091
# makeself header of racing-car-game-VERSION-linux-x86_64.run (makeself --header sources this
# file, which writes "$archname"): Debian makeself's own header, with the check named by
# RCG_RUN_CHECK (run-tmpdir-check.sh) put in before the part that unpacks anything.
. /usr/share/makeself/makeself-header.sh
rcg_anchor='case "$copy" in'
if [ "$(grep -cxF "$rcg_anchor" "$archname")" != 1 ]; then
    echo "run-header.sh: makeself's header has changed: no single line '$rcg_anchor'" >&2
    exit 1
fi
awk -v anchor="$rcg_anchor" -v check="$RCG_RUN_CHECK" '
    $0 == anchor { while ((getline line < check) > 0) print line }
    { print }' "$archname" >"$archname.with-check" || exit 1
mv -f "$archname.with-check" "$archname"
