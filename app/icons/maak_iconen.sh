#!/bin/bash
# Draws the application icon once, at 1024 x 1024, and writes the bundle icons
# from it: 32x32.png, 128x128.png, 128x128@2x.png, icon.icns and icon.ico
# (ImageMagick 6 and icnsutils). The build uses the committed files; run this
# only to redraw them. Usage: maak_iconen.sh [FOLDER] (default: this folder)
set -euo pipefail
CONVERT=/usr/bin/convert
UIT=$(realpath -m "${1:-$(dirname "$0")}")
WERK=$(mktemp -d)
trap 'rm -rf "$WERK"' EXIT
cd "$WERK"
# a rounded square in the product's indigo, a white shield with a green check
# mark, and the three score colours along the bottom
SCHILD="M 512,170 C 600,215 680,232 750,232 L 750,470 C 750,620 650,720 512,790 C 374,720 274,620 274,470 L 274,232 C 344,232 424,215 512,170 Z"
$CONVERT -size 1024x1024 xc:none \
  -fill '#3C3489' -draw "roundrectangle 40,40 984,984 180,180" \
  -fill white -draw "path '$SCHILD'" \
  -stroke '#17855F' -strokewidth 70 -fill none \
  -draw "stroke-linecap round stroke-linejoin round polyline 400,480 490,570 640,410" \
  -stroke none -fill '#22B083' -draw "circle 392,884 392,924" \
  -fill '#F0A030' -draw "circle 512,884 512,924" \
  -fill '#D2463C' -draw "circle 632,884 632,924" \
  PNG32:groot.png
maak() { $CONVERT groot.png -filter Lanczos -resize "$1x$1" -strip PNG32:"$2"; }
maak 32 32x32.png
maak 128 128x128.png
maak 256 128x128@2x.png
for s in 16 48 256 512; do maak "$s" "i$s.png"; done
png2icns icon.icns i16.png 32x32.png 128x128.png i256.png i512.png >/dev/null
$CONVERT i16.png 32x32.png i48.png i256.png icon.ico
mkdir -p "$UIT"
cp 32x32.png 128x128.png 128x128@2x.png icon.icns icon.ico "$UIT"/
