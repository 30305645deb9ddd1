#!/usr/bin/env bash
# Draws the icons of the demo catalogue's programs into demo/art/<name>.ico (48, 32 and 16 pixels,
# 32-bit with an all-or-nothing alpha). The .ico files are committed; run this again only to change the artwork.
# Uses /usr/bin/convert explicitly: the convert found first on some PATHs is not ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/demo/art
convert=/usr/bin/convert
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | shape | face colour | edge colour | glyph | point size | font
icons=(
  "sketchpad|round|#f28c28|#a0520f|✎|28|DejaVu-Sans"
  "greenbough|circle|#5aa02c|#2f5e12|♣|28|DejaVu-Sans"
  "budget|square|#2e8b57|#1b4d31|\$|30|DejaVu-Sans-Bold"
  "pixelharbor|circle|#1fa3a3|#0d5c5c|◉|28|DejaVu-Sans"
  "sundial|round|#f5b800|#9c7400|☀|30|DejaVu-Sans"
  "lanternfish|round|#2f6fd6|#173a75|✉|28|DejaVu-Sans"
  "kestrel|circle|#c0392b|#6e1a12|↻|30|DejaVu-Sans-Bold"
  "mosaic|round|#8e44ad|#4a1f5c|✦|28|DejaVu-Sans"
  "driftwood|circle|#2c5d8f|#142d47|♪|30|DejaVu-Sans"
  "tinkerzip|square|#b5834a|#6b4a22|Z|30|DejaVu-Sans-Bold"
  "heron|round|#5d7489|#2f3c48|Aa|20|DejaVu-Serif-Bold"
  "granary|round|#b0502d|#5e2814|☕|28|DejaVu-Sans"
  "cobalt|round|#0047ab|#00235a|✂|28|DejaVu-Sans"
  "thistle|circle|#9b59b6|#5b2c6f|✿|28|DejaVu-Sans"
  "marigold|square|#ff9f1c|#a35f00|31|22|DejaVu-Sans-Bold"
  "pinecone|round|#2d6a4f|#173728|♞|30|DejaVu-Sans"
  "quillmark|round|#3a9d5d|#1e5631|Q|30|DejaVu-Serif-Bold"
  "nimbus|round|#7f8c8d|#3f4a4b|P|28|DejaVu-Sans-Bold"
  "uninstall|circle|#d35400|#7a3000|✕|26|DejaVu-Sans-Bold"
)

for icon in "${icons[@]}"; do
  IFS='|' read -r name shape face edge glyph size font <<<"$icon"
  # The rim is the edge colour half over the face: a black-looking rim would dominate once the list
  # shrinks the 32-pixel icon to 16 pixels.
  rim="${edge}80"
  case $shape in
    round)  body=(-fill "$face" -draw "roundrectangle 2,2 45,45 9,9"
                  -fill "$rim" -draw "roundrectangle 2,2 45,45 9,9"
                  -fill "$face" -draw "roundrectangle 3,3 44,44 8,8"
                  -fill 'rgba(255,255,255,0.28)' -draw "roundrectangle 4,4 43,22 7,7") ;;
    circle) body=(-fill "$face" -draw "circle 24,24 24,2"
                  -fill "$rim" -draw "circle 24,24 24,2"
                  -fill "$face" -draw "circle 24,24 24,3"
                  -fill 'rgba(255,255,255,0.28)' -draw "ellipse 24,15 15,9 0,360") ;;
    square) body=(-fill "$face" -draw "rectangle 3,3 44,44"
                  -fill "$rim" -draw "rectangle 3,3 44,44"
                  -fill "$face" -draw "rectangle 4,4 43,43"
                  -fill "$edge" -draw "rectangle 4,4 43,12"
                  -fill 'rgba(255,255,255,0.28)' -draw "rectangle 5,13 42,26") ;;
  esac
  "$convert" -size 48x48 xc:none "${body[@]}" \
      -font "$font" -pointsize "$size" -fill white -stroke white -strokewidth 1 -gravity center \
      -annotate +0+2 "$glyph" -stroke none \
      -background "$face" -alpha background "$work/$name.png"
  # Alpha cut to all or nothing at half: image lists of 24-bit colour draw through the icon's mask,
  # and soft edges would leave a dark fringe there. Transparent pixels carry the face colour, so the
  # edge pixels that the cut keeps are not darkened by the scaling.
  hard=(-channel A -threshold 50% +channel -background "$face" -alpha background)
  "$convert" "$work/$name.png" "${hard[@]}" "$work/$name-48.png"
  "$convert" "$work/$name.png" -resize 16x16 "${hard[@]}" "$work/$name-16.png"
  # The small image list gets the 32-pixel icon halved through its mask, which blackens every 2x2
  # block that straddles the outline. The 32-pixel outline is the 16-pixel one doubled, so no block
  # does.
  "$convert" "$work/$name.png" -resize 32x32 \( "$work/$name-16.png" -alpha extract -sample 32x32 \) \
      -alpha off -compose CopyOpacity -composite "${hard[@]}" "$work/$name-32.png"
  "$convert" "$work/$name-48.png" "$work/$name-32.png" "$work/$name-16.png" "$out/$name.ico"
done
echo "demo-art: wrote ${#icons[@]} icons to $out"
