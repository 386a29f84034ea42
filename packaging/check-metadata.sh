#!/usr/bin/env bash
# Checks what the desktop sees of the program before it is installed:
#   check-metadata.sh PACKAGING_DIR
# - the desktop entry passes desktop-file-validate,
# - the AppStream metainfo passes appstreamcli validate --no-net,
# - the man page renders without a warning,
# - the entry, the metainfo and the icons agree on the names,
# - each PNG icon has the size of the folder it is in.
# A check whose tool is missing is skipped; with no tool at all the exit
# status is 77 (skipped).
set -uo pipefail
dir=${1:?usage: check-metadata.sh PACKAGING_DIR}
id=io.github.tolvane.Tolvane
desktop=$dir/$id.desktop
metainfo=$dir/$id.metainfo.xml
failed=0
ran=0

fail() {
  echo "FAIL: $*"
  failed=1
}

if command -v desktop-file-validate >/dev/null; then
  ran=1
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
else
  echo "skipped: desktop-file-validate is not installed"
fi

if command -v appstreamcli >/dev/null; then
  ran=1
  out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
else
  echo "skipped: appstreamcli is not installed"
fi

if command -v man >/dev/null; then
  ran=1
  err=$(MANWIDTH=80 man --warnings -l "$dir/tolvane.1" 2>&1 >/dev/null)
  rc=$?
  [ $rc -eq 0 ] || fail "man -l tolvane.1 exited with $rc"
  [ -z "$err" ] || fail "man page warnings: $err"
else
  echo "skipped: man is not installed"
fi

# Names: "Icon=NAME" and "Exec=PROG" in the entry, the metainfo's
# <id>, <launchable type="desktop-id"> and <binary>.
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
grep -qx "Exec=tolvane" "$desktop" || fail "the desktop entry does not start tolvane"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
grep -q "<binary>tolvane</binary>" "$metainfo" || fail "the metainfo does not provide the binary tolvane"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for n in 16 22 24 32 48 64 128 256; do
  png=$dir/icons/hicolor/${n}x${n}/apps/$id.png
  if [ ! -f "$png" ]; then
    fail "missing icon $png"
    continue
  fi
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || { fail "$png is not a PNG"; continue; }
  w=$((16#$(od -An -tx1 -j16 -N4 "$png" | tr -d ' \n')))
  h=$((16#$(od -An -tx1 -j20 -N4 "$png" | tr -d ' \n')))
  [ "$w" -eq "$n" ] && [ "$h" -eq "$n" ] || fail "$png is ${w}x${h}, not ${n}x${n}"
done
svg=$dir/icons/hicolor/scalable/apps/$id.svg
grep -q '<svg ' "$svg" 2>/dev/null || fail "missing scalable icon $svg"

if [ $failed -ne 0 ]; then
  exit 1
fi
if [ $ran -eq 0 ]; then
  echo "no validator installed (desktop-file-utils, appstream, man-db)"
  exit 77
fi
echo "packaging metadata: all checks passed"
