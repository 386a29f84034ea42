#!/usr/bin/env bash
# Makes the desktop icons of the program from its main icon (icon 1) in
# resources/icons/: PNGs at the hicolor theme's usual sizes and a scalable
# SVG that draws the same pixels as squares. The results are committed, so
# that building needs no ImageMagick; run this again after the main icon
# changes:   packaging/icons/make-icons.sh
#
# For a size that has its own drawing (resources/icons/mainN.xpm) that
# drawing is used as it is; other sizes are scaled from the largest one,
# by whole pixels when enlarging and by averaging when reducing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../resources/icons" && pwd)
out=$here/hicolor
name=io.github.tolvane.Tolvane
sizes=(16 22 24 32 48 64 128 256)

convert=$(command -v magick || command -v convert || true)
[ -n "$convert" ] || { echo "make-icons.sh: ImageMagick (convert) is needed" >&2; exit 1; }

# The largest full-colour drawing of the main icon: main64.xpm, main32.xpm, ...
largest=""
largest_n=0
for f in "$src"/main[0-9]*.xpm; do
  [ -e "$f" ] || continue
  n=$(basename "$f" .xpm)
  n=${n#main}
  case $n in *[!0-9]*) continue ;; esac # main16m.xpm and the like are other variants
  if [ "$n" -gt "$largest_n" ]; then
    largest=$f
    largest_n=$n
  fi
done
[ -n "$largest" ] || { echo "make-icons.sh: no main icon (main<N>.xpm) in $src" >&2; exit 1; }

# Fixed PNG bytes for the same picture: no dates, no other text chunks.
png_opts=(-strip -define "png:exclude-chunks=date,time,tEXt,zTXt,iTXt")

for n in "${sizes[@]}"; do
  dir=$out/${n}x${n}/apps
  mkdir -p "$dir"
  if [ -e "$src/main$n.xpm" ]; then
    "$convert" "$src/main$n.xpm" "${png_opts[@]}" "PNG32:$dir/$name.png"
  elif [ $((n % largest_n)) -eq 0 ]; then
    "$convert" "$largest" -filter point -resize "${n}x${n}" "${png_opts[@]}" "PNG32:$dir/$name.png"
  else
    "$convert" "$largest" -filter box -resize "${n}x${n}" "${png_opts[@]}" "PNG32:$dir/$name.png"
  fi
done

# The XPM text read below:
#   "64 64 8 1",            width height colours characters-per-pixel
#   "  c None",             one line per colour: key, "c", colour
#   "C c #00FFFF",
#   "    CCCC    ...",      one line per row of pixels
# Each run of equal pixels in a row becomes one rectangle.
mkdir -p "$out/scalable/apps"
awk '
  match($0, /"[^"]*"/) {
    s = substr($0, RSTART + 1, RLENGTH - 2)
    if (!w) { split(s, a, " "); w = a[1]; h = a[2]; nc = a[3]; cpp = a[4]; next }
    if (nc > 0) {
      key = substr(s, 1, cpp)
      split(substr(s, cpp + 1), a, " ")
      for (i = 1; i < length(a); i++) if (a[i] == "c") col[key] = a[i + 1]
      nc--
      next
    }
    if (y < h) rows[y++] = s
  }
  END {
    printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n", w, h, w, h
    for (y = 0; y < h; y++) {
      x = 0
      while (x < w) {
        k = substr(rows[y], x * cpp + 1, cpp)
        run = 1
        while (x + run < w && substr(rows[y], (x + run) * cpp + 1, cpp) == k) run++
        c = col[k]
        if (tolower(c) != "none")
          printf "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"%s\"/>\n", x, y, run, c
        x += run
      }
    }
    print "</svg>"
  }
' "$largest" >"$out/scalable/apps/$name.svg"

echo "icons made from $(basename "$largest") in $out"
