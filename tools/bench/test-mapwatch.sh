#!/usr/bin/env bash
# Checks the start-up benchmark's stopwatch on a private Xvfb:
#   test-mapwatch.sh MAPWATCH BARE_WINDOW
# Each row: name, expected exit status, pattern of the output line,
# longest allowed run in seconds, and the command line given to mapwatch.
# Exit status 77 (skipped) without Xvfb.
set -uo pipefail
mapwatch=${1:?usage: test-mapwatch.sh MAPWATCH BARE_WINDOW}
bare=${2:?usage: test-mapwatch.sh MAPWATCH BARE_WINDOW}
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }

work=$(mktemp -d /tmp/mapwatch-test.XXXXXX)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/xvfb.sh"
start_private_xvfb $((500 + $$ % 400)) /dev/null ||
  { echo "FAIL: could not start Xvfb"; exit 1; }
private_qt_session "$work/run"
# The rows are command lines: the programs' paths go into them quoted, so
# that a build directory whose path holds blanks is run as it stands.
mkdir "$work/dir with blank"
ln -s "$bare" "$work/dir with blank/bare window"
q_bare=$(printf '%q' "$bare")
q_blank=$(printf '%q' "$work/dir with blank/bare window")
q_missing=$(printf '%q' "$work/no-such-program")

result='^map_ms=[0-9]+\.[0-9] hwm_kb=[0-9]+$'
rows=(
  "maps a window|0|$result|10|-- $q_bare"
  "program path with blanks|0|$result|10|-- $q_blank"
  "settle time is waited|0|$result|10|--settle 1500 -- $q_bare"
  "SIGTERM ignored: killed|0|$result|6|-- sh -c 'trap \"\" TERM; exec \"\$0\"' $q_bare"
  "never maps: gives up|1|^$|6|--timeout 1 -- sleep 30"
  "ends before mapping|1|^$|5|-- false"
  "cannot be run|2|^$|5|-- $q_missing"
  "no command|2|^$|5|--"
  "unknown option|2|^$|5|--bogus -- $q_bare"
)

passed=0
failed=0
for row in "${rows[@]}"; do
  IFS='|' read -r name want pattern limit args <<<"$row"
  start=$(date +%s.%N)
  eval "$(printf '%q' "$mapwatch") $args" >"$work/out" 2>"$work/err"
  rc=$?
  secs=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  out=$(cat "$work/out")
  why=""
  [ "$rc" -eq "$want" ] || why="exit status $rc, not $want"
  [ -z "$why" ] && ! [[ $out =~ $pattern ]] && why="output \"$out\" does not match $pattern"
  [ -z "$why" ] && awk -v s="$secs" -v l="$limit" 'BEGIN { exit !(s > l) }' && why="took $secs s, more than $limit s"
  if [ -z "$why" ] && [ "$want" -eq 0 ]; then
    hwm=${out##*hwm_kb=}
    [ "$hwm" -ge 10000 ] || why="peak memory $hwm kB is too small for a Qt program"
  fi
  if [ "$name" = "settle time is waited" ] && [ -z "$why" ]; then
    awk -v s="$secs" 'BEGIN { exit !(s < 1.5) }' && why="returned after $secs s, before the settle time"
  fi
  if [ -z "$why" ]; then
    passed=$((passed + 1))
    echo "ok   $name ($secs s)"
  else
    failed=$((failed + 1))
    echo "FAIL $name: $why"
    sed 's/^/     /' "$work/err"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
