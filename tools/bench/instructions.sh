#!/usr/bin/env bash
# Start-up instruction counts: runs tolvane and the bare Qt window once
# each under callgrind on a private Xvfb and counts the instructions each
# executes until its window is shown (tolvane's first WinGetMsg, the bare
# window's QCoreApplication::exec). Unlike the time that startup.sh
# measures, the counts hardly move between runs (well under 1 %), so a
# change of a few hundred thousand instructions, a tenth of a millisecond
# or so, can be seen in one run. They do not count what costs time without
# instructions: page faults, waiting for the X server, the processor's
# caches.
#
#   instructions.sh [--build DIR] [--program PATH] [--bare PATH]
#                   [--text-yardstick] [--keep DIR]
#
# The report gives, for each program, the main thread's instructions up to
# the shown window (the dynamic loader's part among them) and those of its
# other threads, and for tolvane the steps of its start. --keep DIR keeps
# callgrind's files there, for callgrind_annotate.
set -euo pipefail

build=""
program=""
bare=""
bare_args=()
keep=""

usage() {
  sed -n '2,20s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=${2:?}; shift ;;
    --program) program=${2:?}; shift ;;
    --bare) bare=${2:?}; shift ;;
    --text-yardstick) bare_args=(--text) ;;
    --keep) keep=${2:?}; shift ;;
    -h|--help) usage ;;
    *) echo "instructions.sh: unknown argument: $1" >&2; usage ;;
  esac
  shift
done

here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
root=$(cd "$here/../.." && pwd)
build=${build:-$root/build}
bare=${bare:-$build/tools/bench/bare-window}
program=${program:-$build/tolvane}
for f in "$bare" "$program"; do
  if [ ! -x "$f" ]; then
    echo "instructions.sh: $f is missing; build it first (cmake --build $build --target tolvane bare-window)" >&2
    exit 2
  fi
done
for c in Xvfb valgrind callgrind_annotate; do
  command -v "$c" >/dev/null || { echo "instructions.sh: $c is not installed" >&2; exit 2; }
done

work=$(mktemp -d /tmp/tolvane-instr.XXXXXX)
xvfb_pid=""
run_pid=""
cleanup() {
  set +e
  [ -n "$run_pid" ] && kill "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_bench_display instructions.sh 140 "$work"

# measure NAME FUNCTION PROGRAM [ARGS...]: runs PROGRAM under callgrind
# until it enters FUNCTION, which dumps the main thread's counts so far
# into $work/NAME.out.1-01; the other threads' counts come at the end.
measure() {
  local name=$1 until=$2
  shift 2
  valgrind --tool=callgrind --separate-threads=yes \
    --callgrind-out-file="$work/$name.out" "--dump-before=$until" \
    "$@" >"$work/$name.log" 2>&1 &
  run_pid=$!
  local waited=0
  while [ ! -s "$work/$name.out.1-01" ]; do
    if ! kill -0 "$run_pid" 2>/dev/null; then
      echo "instructions.sh: $1 ended before showing its window:" >&2
      tail -5 "$work/$name.log" >&2
      run_pid=""
      exit 2
    fi
    if [ "$waited" -ge 1200 ]; then
      echo "instructions.sh: $1 did not show its window within 120 s under callgrind" >&2
      exit 2
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep 0.3 # the dump is written in one go, but let it end
  kill "$run_pid" 2>/dev/null
  wait "$run_pid" 2>/dev/null || true
  run_pid=""
}

# totals FILE...: the sum of the files' instruction totals
totals() {
  local sum=0 f t
  for f in "$@"; do
    [ -f "$f" ] || continue
    t=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$f" | head -1)
    sum=$((sum + ${t:-0}))
  done
  echo "$sum"
}

# inclusive NAME FUNCTION: FUNCTION's inclusive count in NAME's main
# thread (0 if absent), from the listing report made
inclusive() {
  awk -v fn="$2" '!found && index($0, fn) { gsub(",", "", $1); n = $1; found = 1 }
                  END { print found ? n : 0 }' "$work/$1.txt"
}

# step_count NAME FUNCTION: FUNCTION's inclusive count in NAME's main thread (0
# if absent). The listing names a function after its file ("???:" where
# the library has no line tables), and a member of the same name after
# its class, so only the first counts.
step_count() {
  awk -v fn=":$2" '!found { i = index($0, fn)
                            if (i > 1 && substr($0, i - 1, 1) != ":") { gsub(",", "", $1); n = $1; found = 1 } }
                   END { print found ? n : 0 }' "$work/$1.txt"
}

mil() { awk -v n="$1" 'BEGIN { printf "%8.2f M", n / 1e6 }'; }

measure bare 'QCoreApplication::exec*' "$bare" "${bare_args[@]}"
measure tolvane 'WinGetMsg*' "$program"

# report NAME FUNCTION...: NAME's counts, and the inclusive counts of the
# FUNCTIONs in its main thread
report() {
  local name=$1 main other step
  shift
  callgrind_annotate --inclusive=yes --threshold=100 "$work/$name.out.1-01" \
    >"$work/$name.txt" 2>/dev/null
  main=$(totals "$work/$name.out.1-01")
  other=$(totals "$work/$name".out-0[2-9] "$work/$name".out-[1-9][0-9])
  printf '  %-12s main thread %s (loader %s)   other threads %s\n' "$name" \
    "$(mil "$main")" "$(mil "$(inclusive "$name" 'rtld.c:_dl_start ')")" "$(mil "$other")"
  for step in "$@"; do
    printf '    %-26s %s\n' "${step%%(*}" "$(mil "$(step_count "$name" "$step")")"
  done
}

echo "instructions up to the shown window (callgrind, $DISPLAY)"
report bare 'QApplication::QApplication(' 'QWidget::show()'
report tolvane 'WinInitialize(' 'CreateNotebook(' 'SetTabDimensions(' 'SetUpPage(' 'WinSetWindowPos('
bare_main=$(totals "$work/bare.out.1-01")
tolvane_main=$(totals "$work/tolvane.out.1-01")
awk -v a="$tolvane_main" -v b="$bare_main" 'BEGIN {
  printf "  ratio        main thread %.3f (%+.2f M)\n", a / b, (a - b) / 1e6 }'
echo "RESULT instructions main=$tolvane_main bare_main=$bare_main"

if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp "$work"/*.out* "$keep"/
  echo "callgrind's files are in $keep"
fi
