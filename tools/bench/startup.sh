#!/usr/bin/env bash
# Start-up benchmark: times tolvane from launch to its mapped window under a
# private Xvfb, against a bare Qt window of the same size in the same run,
# and compares the peak resident memory of the two.
#
#   startup.sh [--check] [--stopped-sshfs] [--text-yardstick] [--text-floor]
#              [--build DIR] [--program PATH] [--bare PATH] [--settle MS]
#              [--verbose] [RUNS]
#
# The two programs are run alternately, two warm-up runs each and then RUNS
# measured runs each (15 unless given). The medians are compared with the
# limits: start-up time at most 1.10 and peak memory at most 1.25 times the
# bare window's. --check makes a FAIL the exit status (1); a program that
# does not map its window is always an error (2). --stopped-sshfs (root
# only) runs the measurement a second time with three sshfs drives mounted
# whose server is stopped, so that every request to them waits for ever,
# and reports what they add to the program's start-up (extra_ms).
# --text-yardstick gives the bare window one line of text (bare-window
# --text), so that both sides load a font. --text-floor times that window
# with its line of text in the program's place, against the bare window:
# what showing any text at all costs.
set -euo pipefail

time_limit=1.10
mem_limit=1.25
runs=15
warmups=2
check=0
stopped_sshfs=0
verbose=0
settle_ms=300
build=""
program=""
bare=""
bare_args=()
prog_args=()
text_floor=0

usage() {
  sed -n '2,20s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --stopped-sshfs) stopped_sshfs=1 ;;
    --verbose|-v) verbose=1 ;;
    --text-yardstick) bare_args=(--text) ;;
    --text-floor) text_floor=1 ;;
    --build) build=${2:?}; shift ;;
    --program) program=${2:?}; shift ;;
    --bare) bare=${2:?}; shift ;;
    --settle) settle_ms=${2:?}; shift ;;
    -h|--help) usage ;;
    [0-9]*) runs=$1 ;;
    *) echo "startup.sh: unknown argument: $1" >&2; usage ;;
  esac
  shift
done
[ "$runs" -ge 1 ] 2>/dev/null || { echo "startup.sh: RUNS must be a positive number" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
root=$(cd "$here/../.." && pwd)
build=${build:-$root/build}
mapwatch=$build/tools/bench/mapwatch
bare=${bare:-$build/tools/bench/bare-window}
program=${program:-$build/tolvane}
if [ $text_floor -eq 1 ]; then
  program=$bare
  prog_args=(--text)
  bare_args=()
fi
for f in "$mapwatch" "$bare" "$program"; do
  if [ ! -x "$f" ]; then
    echo "startup.sh: $f is missing; build it first (cmake --build $build --target tolvane bare-window mapwatch)" >&2
    exit 2
  fi
done
command -v Xvfb >/dev/null || { echo "startup.sh: Xvfb is not installed" >&2; exit 2; }

work=$(mktemp -d /tmp/tolvane-bench.XXXXXX)
xvfb_pid=""
sshd_pid=""
sshfs_pids=()
sshfs_mnts=()
probe_pid=""
stopped_pids=()
stopped_shares=3
# the program's median time to its map, by phase
declare -A prog_map_ms=()

cleanup() {
  set +e
  if [ ${#stopped_pids[@]} -gt 0 ]; then
    kill -CONT "${stopped_pids[@]}" 2>/dev/null
  fi
  local m p
  for m in "${sshfs_mnts[@]}"; do
    if mountpoint -q "$m" 2>/dev/null; then
      fusermount3 -u -z "$m" 2>/dev/null || umount -l "$m" 2>/dev/null
    fi
  done
  [ -n "$probe_pid" ] && wait "$probe_pid" 2>/dev/null
  for p in "${sshfs_pids[@]}"; do
    kill "$p" 2>/dev/null && wait "$p" 2>/dev/null
  done
  # Let the session end on its own so that the listener reaps it.
  for _ in $(seq 40); do
    [ -n "$sshd_pid" ] && [ -n "$(pgrep -P "$sshd_pid")" ] || break
    sleep 0.05
  done
  for p in "$sshd_pid" "$xvfb_pid"; do
    [ -n "$p" ] && kill "$p" 2>/dev/null && wait "$p" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# ---- an sshfs drive whose server is stopped --------------------------------
descendants() {
  local p
  for p in $(pgrep -P "$1" || true); do
    echo "$p"
    descendants "$p"
  done
}

start_stopped_sshfs() {
  local d=$work/ssh port tries=0 up=0
  if [ "$(id -u)" -ne 0 ]; then
    echo "startup.sh: --stopped-sshfs needs root (it runs sshd and mounts sshfs)" >&2
    exit 2
  fi
  for t in sshd sshfs ssh-keygen mountpoint ss pgrep; do
    command -v "$t" >/dev/null || [ -x "/usr/sbin/$t" ] || { echo "startup.sh: $t is missing" >&2; exit 2; }
  done
  mkdir -p "$d/export" "$d/mnt" /run/sshd
  chmod 700 "$d"
  echo "a file on the remote side" >"$d/export/readme"
  ssh-keygen -q -t ed25519 -N '' -f "$d/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$d/user_key"
  cp "$d/user_key.pub" "$d/authorized_keys"

  while [ $tries -lt 10 ] && [ $up -eq 0 ]; do
    tries=$((tries + 1))
    port=$((20000 + RANDOM % 40000))
    if [ -n "$(ss -Hltn "sport = :$port" 2>/dev/null)" ]; then
      continue
    fi
    cat >"$d/sshd_config" <<EOF
ListenAddress 127.0.0.1:$port
HostKey $d/host_key
AuthorizedKeysFile $d/authorized_keys
StrictModes no
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
PermitRootLogin prohibit-password
PidFile none
Subsystem sftp internal-sftp
EOF
    "$(command -v sshd || echo /usr/sbin/sshd)" -D -e -f "$d/sshd_config" 2>"$d/sshd.log" &
    sshd_pid=$!
    for _ in $(seq 100); do
      if [ -n "$(ss -Hltn "sport = :$port" 2>/dev/null)" ]; then
        up=1
        break
      fi
      kill -0 "$sshd_pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ $up -eq 0 ]; then
      kill "$sshd_pid" 2>/dev/null || true
      wait "$sshd_pid" 2>/dev/null || true
      sshd_pid=""
    fi
  done
  if [ $up -eq 0 ]; then
    echo "startup.sh: sshd did not start" >&2
    cat "$d/sshd.log" >&2 || true
    exit 2
  fi

  local i m
  for i in $(seq "$stopped_shares"); do
    m=$d/mnt$i
    mkdir -p "$m"
    sshfs -f -p "$port" \
      -o "IdentityFile=$d/user_key,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR" \
      "root@127.0.0.1:$d/export" "$m" 2>"$d/sshfs$i.log" &
    sshfs_pids+=($!)
    sshfs_mnts+=("$m")
    for _ in $(seq 200); do
      mountpoint -q "$m" && break
      kill -0 "${sshfs_pids[-1]}" 2>/dev/null || break
      sleep 0.05
    done
    if ! mountpoint -q "$m"; then
      echo "startup.sh: the sshfs mount failed" >&2
      cat "$d/sshfs$i.log" >&2 || true
      exit 2
    fi
    # the share is ready once it has answered
    stat -f "$m" >/dev/null
  done

  # Stop the listener and the sessions that serve the mounts.
  mapfile -t stopped_pids < <(echo "$sshd_pid"; descendants "$sshd_pid")
  kill -STOP "${stopped_pids[@]}"
  # A statfs on a drive must now hang. Once the server has read the
  # request the caller cannot even be killed, so the probe is left to end
  # when the server is continued at clean-up.
  stat -f "${sshfs_mnts[0]}" >/dev/null 2>&1 &
  probe_pid=$!
  sleep 1
  if ! kill -0 "$probe_pid" 2>/dev/null; then
    echo "startup.sh: the sshfs drives still answer after stopping their server" >&2
    exit 2
  fi
  echo "$stopped_shares sshfs drives $d/mnt1... mounted from 127.0.0.1:$port; their server (pids ${stopped_pids[*]}) is stopped"
}

# ---- measurement -------------------------------------------------------------
# One run of one program; appends its line to $work/<tag>.<phase>.
run_one() {
  local tag=$1 exe=$2 phase=$3 keep=$4 out args=()
  if [ "$tag" = bare ]; then args=("${bare_args[@]}"); else args=("${prog_args[@]}"); fi
  # Through files, not a pipe: a program left behind in an uninterruptible
  # wait would hold a pipe open and stall the script with it.
  if ! "$mapwatch" --settle "$settle_ms" -- "$exe" "${args[@]}" >"$work/mapwatch.out" 2>"$work/mapwatch.err"; then
    sed "s/^/  $tag: /" "$work/mapwatch.err" | tail -n 5 >&2
    return 1
  fi
  out=$(cat "$work/mapwatch.out")
  [ $verbose -eq 1 ] && echo "  $tag: $out"
  [ "$keep" -eq 1 ] && echo "$out" >>"$work/$tag.$phase"
  return 0
}

# Runs the alternating series and reports it; returns 1 on FAIL, 2 when a
# program did not map its window at all.
measure() {
  local phase=$1 title=$2 i t_bare t_prog m_bare m_prog rt rm verdict
  : >"$work/bare.$phase"
  : >"$work/prog.$phase"
  echo "$title: $runs runs each after $warmups warm-up runs, alternating"
  for i in $(seq $((warmups + runs))); do
    local keep=$((i > warmups ? 1 : 0))
    run_one bare "$bare" "$phase" $keep || { echo "RESULT $phase ERROR (the bare window did not start)"; return 2; }
    run_one prog "$program" "$phase" $keep || { echo "RESULT $phase ERROR ($(basename "$program") did not map its window)"; return 2; }
  done
  t_bare=$(while read -r l; do field map_ms "$l"; done <"$work/bare.$phase" | median)
  t_prog=$(while read -r l; do field map_ms "$l"; done <"$work/prog.$phase" | median)
  prog_map_ms[$phase]=$t_prog
  m_bare=$(while read -r l; do field hwm_kb "$l"; done <"$work/bare.$phase" | median)
  m_prog=$(while read -r l; do field hwm_kb "$l"; done <"$work/prog.$phase" | median)
  rt=$(awk -v a="$t_prog" -v b="$t_bare" 'BEGIN { printf "%.3f", a / b }')
  rm=$(awk -v a="$m_prog" -v b="$m_bare" 'BEGIN { printf "%.3f", a / b }')
  verdict=$(awk -v rt="$rt" -v rm="$rm" -v lt="$time_limit" -v lm="$mem_limit" \
    'BEGIN { print (rt <= lt && rm <= lm) ? "PASS" : "FAIL" }')
  printf '  %-19s map %8.1f ms   peak %8d kB\n' "$(basename "$bare")${bare_args[*]:+ ${bare_args[*]}}" "$t_bare" "${m_bare%.*}"
  printf '  %-19s map %8.1f ms   peak %8d kB\n' "$(basename "$program")${prog_args[*]:+ ${prog_args[*]}}" "$t_prog" "${m_prog%.*}"
  printf '  ratio               time %.3f (limit %s)   memory %.3f (limit %s)\n' "$rt" "$time_limit" "$rm" "$mem_limit"
  echo "RESULT $phase $verdict time_ratio=$rt mem_ratio=$rm map_ms=$t_prog bare_map_ms=$t_bare hwm_kb=${m_prog%.*} bare_hwm_kb=${m_bare%.*}"
  [ "$verdict" = PASS ]
}

start_bench_display startup.sh $((100 + $$ % 400)) "$work"
echo "Xvfb on $DISPLAY; program $program${prog_args[*]:+ ${prog_args[*]}}"

status=0
measure plain "start-up" || status=$?
if [ $stopped_sshfs -eq 1 ]; then
  start_stopped_sshfs
  measure stopped-sshfs "start-up with $stopped_shares stopped sshfs drives" || { rc=$?; [ $status -eq 2 ] || status=$rc; }
  # what the stopped drives add to the program's own start-up
  plain_ms=${prog_map_ms[plain]:-}
  stopped_ms=${prog_map_ms[stopped-sshfs]:-}
  if [ -n "$plain_ms" ] && [ -n "$stopped_ms" ]; then
    extra=$(awk -v a="$stopped_ms" -v b="$plain_ms" 'BEGIN { printf "%.1f", a - b }')
    printf '  %d stopped drives add %s ms to the start-up (%s ms against %s ms)\n' "$stopped_shares" "$extra" "$stopped_ms" "$plain_ms"
    echo "RESULT stopped-extra shares=$stopped_shares extra_ms=$extra map_ms=$stopped_ms plain_map_ms=$plain_ms"
  fi
fi

# A program that does not start is an error in any case; limits missed
# only with --check.
if [ $status -eq 2 ] || { [ $status -eq 1 ] && [ $check -eq 1 ]; }; then
  exit $status
fi
exit 0
