# A private X server and the figures of the benchmark scripts, sourced by
# them.
#   start_private_xvfb FIRST LOG
# tries display numbers from FIRST up (50 of them), skipping those in use,
# and waits for the server's socket. On success it sets xvfb_pid and
# exports DISPLAY; on failure it returns 1 with xvfb_pid empty. The
# server's messages go to LOG.
start_private_xvfb() {
  local n=$1 log=$2 tries
  xvfb_pid=""
  for ((tries = 0; tries < 50; tries++, n++)); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp 2>"$log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -S "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    # The socket may be another server's, started for the same number at
    # the same moment: ours holds the lock, which names its pid.
    if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null &&
      [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  return 1
}

#   private_qt_session DIR
# gives the programs run after it a session of their own on that server:
# DIR, made with mode 0700, is their runtime directory, and the toolkit
# draws on the X server whatever platform, Wayland display or session
# manager the caller's session names.
private_qt_session() {
  mkdir -m 700 "$1"
  export XDG_RUNTIME_DIR=$1 QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY SESSION_MANAGER
}

#   start_bench_display NAME FIRST WORK
# the private server (from display FIRST up, its messages in WORK/xvfb.log)
# and the session of the programs run after it (WORK/run); when no server
# starts, script NAME says so with the server's messages and exits 2.
start_bench_display() {
  if ! start_private_xvfb "$2" "$3/xvfb.log"; then
    echo "$1: could not start Xvfb" >&2
    cat "$3/xvfb.log" >&2
    exit 2
  fi
  private_qt_session "$3/run"
}

#   field NAME LINE
# "map_ms=123.4 hwm_kb=45678" -> the value of one field
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }

#   median < NUMBERS
# prints the median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
