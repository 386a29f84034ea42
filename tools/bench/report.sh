#!/usr/bin/env bash
# Report benchmark: times `tolvane --text` (the four pages printed, no
# window, no display) against tolvane's start-up to its mapped window under
# a private Xvfb, alternately in the same run.
#
#   report.sh [--check] [--build DIR] [--program PATH] [--verbose] [RUNS]
#
# Two warm-up runs each, then RUNS measured runs each (15 unless given).
# The report should take no longer than the window takes to appear: the
# medians' ratio is held against 1.00. --check makes a FAIL the exit status
# (1); a program that does not map its window, or a report that fails, is
# always an error (2).
set -euo pipefail

limit=1.00
runs=15
warmups=2
check=0
verbose=0
build=""
program=""

usage() {
  sed -n '2,12s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --verbose|-v) verbose=1 ;;
    --build) build=${2:?}; shift ;;
    --program) program=${2:?}; shift ;;
    -h|--help) usage ;;
    [0-9]*) runs=$1 ;;
    *) echo "report.sh: unknown argument: $1" >&2; usage ;;
  esac
  shift
done
[ "$runs" -ge 1 ] 2>/dev/null || { echo "report.sh: RUNS must be a positive number" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
root=$(cd "$here/../.." && pwd)
build=${build:-$root/build}
mapwatch=$build/tools/bench/mapwatch
program=${program:-$build/tolvane}
for f in "$mapwatch" "$program"; do
  if [ ! -x "$f" ]; then
    echo "report.sh: $f is missing; build it first (cmake --build $build --target tolvane mapwatch)" >&2
    exit 2
  fi
done
command -v Xvfb >/dev/null || { echo "report.sh: Xvfb is not installed" >&2; exit 2; }

work=$(mktemp -d /tmp/tolvane-bench.XXXXXX)
xvfb_pid=""
cleanup() {
  set +e
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_bench_display report.sh $((100 + $$ % 400)) "$work"
echo "Xvfb on $DISPLAY; program $program"

# Milliseconds from launch to the end of `--text`, measured in this shell
# (EPOCHREALTIME: no process is started to read the clock). The report runs
# without a display, as it would in a terminal of its own.
run_report() {
  local t0 t1
  t0=$EPOCHREALTIME
  if ! env -u DISPLAY -u WAYLAND_DISPLAY "$program" --text >"$work/report.out" 2>"$work/report.err"; then
    sed 's/^/  report: /' "$work/report.err" | tail -n 5 >&2
    return 1
  fi
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}

run_window() {
  if ! "$mapwatch" -- "$program" >"$work/mapwatch.out" 2>"$work/mapwatch.err"; then
    sed 's/^/  window: /' "$work/mapwatch.err" | tail -n 5 >&2
    return 1
  fi
  field map_ms "$(cat "$work/mapwatch.out")"
}

: >"$work/report.ms"
: >"$work/window.ms"
echo "report and window: $runs runs each after $warmups warm-up runs, alternating"
for i in $(seq $((warmups + runs))); do
  t_report=$(run_report) || { echo "RESULT report ERROR (tolvane --text failed)"; exit 2; }
  t_window=$(run_window) || { echo "RESULT report ERROR ($(basename "$program") did not map its window)"; exit 2; }
  [ $verbose -eq 1 ] && echo "  report $t_report ms   window $t_window ms"
  if [ "$i" -gt $warmups ]; then
    echo "$t_report" >>"$work/report.ms"
    echo "$t_window" >>"$work/window.ms"
  fi
done
m_report=$(median <"$work/report.ms")
m_window=$(median <"$work/window.ms")
ratio=$(awk -v a="$m_report" -v b="$m_window" 'BEGIN { printf "%.3f", a / b }')
verdict=$(awk -v r="$ratio" -v l="$limit" 'BEGIN { print (r <= l) ? "PASS" : "FAIL" }')
printf '  %-22s %8.1f ms\n' "--text to its end" "$m_report" "window to its map" "$m_window"
printf '  ratio                  %.3f (limit %s)\n' "$ratio" "$limit"
echo "RESULT report $verdict ratio=$ratio report_ms=$m_report map_ms=$m_window"
if [ "$verdict" = FAIL ] && [ $check -eq 1 ]; then
  exit 1
fi
exit 0
