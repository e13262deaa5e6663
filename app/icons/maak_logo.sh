#!/bin/bash
# Draws the report's cover logo: a shield in three fields with a check mark,
# on a transparent background (ImageMagick 6). Usage: maak_logo.sh OUT.png
#
# The report draws the logo 80 points (1/72 inch) tall, so it is made at the
# height that gives 300 dpi there: 80 / 72 * 300 = 333.3, rounded up. More
# pixels would only be decoded and compressed on every report, unseen.
set -euo pipefail
HOOGTE=334
OUT=$(realpath -m "$1")
WERK=$(mktemp -d)
trap 'rm -rf "$WERK"' EXIT
cd "$WERK"
OUTER="M 256,24 C 326,62 386,76 444,76 L 444,244 C 444,362 364,440 256,492 C 148,440 68,362 68,244 L 68,76 C 126,76 186,62 256,24 Z"
INNER="M 256,62 C 314,92 366,106 410,108 L 410,246 C 410,342 344,406 256,452 C 168,406 102,342 102,246 L 102,108 C 146,106 198,92 256,62 Z"
# three fields: split per pall (a Y): upper-left, upper-right, bottom
convert -size 512x512 xc:none \
  -fill '#22B083' -draw "polygon 0,0 256,0 256,200 0,350" \
  -fill '#17855F' -draw "polygon 256,0 512,0 512,350 256,200" \
  -fill '#3C3489' -draw "polygon 0,350 256,200 512,350 512,512 0,512" \
  PNG32:fields.png
convert -size 512x512 xc:none -fill white -draw "path '$INNER'" PNG32:mask.png
convert fields.png mask.png -compose DstIn -composite PNG32:inner.png
convert -size 512x512 xc:none -fill white -draw "path '$OUTER'" PNG32:outer.png
# white pall lines between the fields
convert inner.png -stroke white -strokewidth 10 -fill none \
   -draw "line 256,200 256,40" -draw "line 256,200 40,327" -draw "line 256,200 472,327" PNG32:lines.png
convert lines.png mask.png -compose DstIn -composite PNG32:inner2.png
# check mark
convert inner2.png -stroke white -strokewidth 34 -fill none -draw "stroke-linecap round stroke-linejoin round polyline 190,318 238,366 330,268" \
   -stroke '#0D0F1A' -strokewidth 0 PNG32:inner3.png
convert outer.png inner3.png -compose over -composite -trim +repage -bordercolor none -border 8 \
   -resize "x$HOOGTE" -strip PNG32:"$OUT"
