# The game is unpacked into a folder under TMPDIR and run from there. Where TMPDIR does not
# allow running programs (a noexec mount), say so before unpacking and leave nothing behind.
rcg_runs_programs() {
    rcg_probe=`mktemp "$1/racing-car-game.check.XXXXXX" 2>/dev/null` || return 1
    printf '#!/bin/sh\nexit 0\n' >"$rcg_probe" && chmod 700 "$rcg_probe" && "$rcg_probe" 2>/dev/null
    rcg_status=$?
    rm -f "$rcg_probe"
    return $rcg_status
}
if test x"$script" != x && ! rcg_runs_programs "$TMPROOT"; then
    echo "Racing Car Game cannot run programs in $TMPROOT; start it as: TMPDIR=<a folder that allows running programs> $0" >&2
    exit 1
fi
