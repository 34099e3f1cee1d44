# Starts an X server of its own (Xvfb) with one screen of SIZE (WIDTHxHEIGHTxDEPTH) on a free
# display that the server reports itself, its output in LOG and any further Xvfb options after
# it; sets `xvfb` to its process and `display` to its display (":N"). Fails, saying so, when
# the server has not reported a display within 10 s.
start_own_xvfb() {  # start_own_xvfb SIZE LOG [XVFB_OPTION...]
  local size=$1 log=$2 reported
  shift 2
  reported=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp "$@" 3>"$reported" >"$log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$reported" ] && break; sleep 0.1; done
  display=:$(head -n 1 "$reported")
  rm -f "$reported"
  if [ "$display" = : ]; then
    echo "Xvfb reported no display within 10 s (its log: $log)" >&2
    return 1
  fi
}
