#!/bin/sh
# Regenerates the program's artwork in this directory: icons (.ico) and bitmaps (.bmp).
# make_art.py draws every picture as PNG; ImageMagick adds the splash screen's text and writes the
# Windows formats. The build uses the committed results; run this only after changing the drawings.
# /usr/bin/convert is ImageMagick itself (another "convert" may come first on PATH).
set -eu
export PYTHONDONTWRITEBYTECODE=1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
IM=/usr/bin/convert
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
FONT_BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

python3 "$here/make_art.py" "$work"

# Icons: one file per icon group, 32-bit images with alpha (and the mask Windows derives from it).
icon() { # icon <output> <png name> <sizes...>
  icon_out=$1 icon_png=$2
  shift 2
  icon_files=""
  for size in "$@"; do icon_files="$icon_files $work/${icon_png}_$size.png"; done
  # shellcheck disable=SC2086
  $IM $icon_files "$here/$icon_out"
}
icon app.ico app 16 32 48
icon generic_program.ico generic 16 32
icon sort_down.ico sortdown 16 32
icon sort_up.ico sortup 16 32
icon warning.ico warning 16 32
i=0
for name in uninstall delete_from_list print simple_report help_on_application online_support readme help_topics; do
  icon "toolbar_$name.ico" "tb$i" 16 32
  icon "toolbar_${name}_disabled.ico" "tb${i}_disabled" 16 32
  icon "toolbar_${name}_hot.ico" "tb${i}_hot" 16 32
  i=$((i + 1))
done

# Dialog pictures and the task pane's caption band: 24-bit bitmaps.
bitmap24() { $IM "$work/$1" -background white -alpha remove -alpha off -type TrueColor "BMP3:$here/$2"; }
bitmap24 wizard_uninstall.png uninstall.bmp
bitmap24 wizard_error.png error.bmp
bitmap24 wizard_done.png uninstall_done.bmp
bitmap24 wizard_running.png uninstall_running.bmp
bitmap24 taskpane_caption.png taskpane_caption.bmp

# Splash screen: the product name on the blue picture, credits in the light strip; 256 colours.
$IM "$work/splash_background.png" -background white -alpha remove -alpha off \
  \( -size 424x222 xc:none -font "$FONT_BOLD" -fill '#0a2a70' \
     -pointsize 15 -annotate +157+63 'V E M O' \
     -pointsize 34 -annotate +155+103 'Reverezaviv' \
     -pointsize 30 -annotate +156+140 '2006' \
     -blur 0x2 \) -compose over -composite \
  -font "$FONT_BOLD" -fill '#c9dcff' -pointsize 15 -annotate +156+61 'V E M O' \
  -fill white -pointsize 34 -annotate +154+101 'Reverezaviv' \
  -fill '#ffb43a' -pointsize 30 -annotate +155+138 '2006' \
  -font "$FONT" -fill '#dce8ff' -pointsize 13 -annotate +250+137 'Uninstall Manager' \
  -fill '#4a5870' -pointsize 10 -annotate +14+197 'Version 1.0' \
  -annotate +14+211 'Copyright © 2006 Vemo Software. All rights reserved.' \
  -fill '#1a4fbf' -annotate +348+211 'Loading...' \
  "$work/splash.png"
$IM "$work/splash.png" -dither FloydSteinberg -colors 256 -type Palette -compress None "BMP3:$here/splash.bmp"
# About box banner: the picture area of the splash and its orange rule, without the credits strip.
$IM "$work/splash.png" -crop 424x179+0+0 +repage -dither FloydSteinberg -colors 256 -type Palette -compress None "BMP3:$here/about.bmp"

# Pictures for the help pages: flattened on white, as the help viewer of the time shows no alpha.
help_images=$here/../help/images
mkdir -p "$help_images"
helpimg() { $IM "$work/$1" -background white -alpha remove -alpha off "PNG24:$help_images/$2"; }
helpimg app_48.png app.png
helpimg warning_16.png warning.png
helpimg generic_32.png program.png
i=0
for name in uninstall delete_from_list print simple_report help_on_application online_support readme help_topics; do
  helpimg "tb${i}_32.png" "toolbar_$name.png"
  i=$((i + 1))
done
helpimg taskpane_caption.png taskpane_caption.png
