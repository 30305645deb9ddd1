#!/bin/sh
# Regenerates the program's artwork in this directory: icons (.ico) and bitmaps (.bmp), and the pictures
# of the help pages. make_art.py draws everything and writes the icons; ImageMagick adds the splash
# screen's text and writes the bitmaps and PNGs. The build uses the committed results; run this only after
# changing the drawings.
# /usr/bin/convert is ImageMagick itself (another "convert" may come first on PATH).
set -eu
export PYTHONDONTWRITEBYTECODE=1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
IM=/usr/bin/convert
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
FONT_BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# Draws every picture; writes the icons (.ico) itself, with masks fit for 24-bit image lists, and the
# rest as PNG into the work directory.
python3 "$here/make_art.py" "$work" "$here"

# Dialog pictures and the task pane's caption band: 24-bit bitmaps.
bitmap24() { $IM "$work/$1" -background white -alpha remove -alpha off -type TrueColor "BMP3:$here/$2"; }
bitmap24 wizard_uninstall.png uninstall.bmp
bitmap24 wizard_error.png error.bmp
bitmap24 wizard_done.png uninstall_done.bmp
bitmap24 wizard_running.png uninstall_running.bmp
bitmap24 taskpane_caption.png taskpane_caption.bmp
bitmap24 entry_editor.png entry_editor.bmp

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
helpimg() {
  $IM "$work/$1" -background white -alpha remove -alpha off -define png:exclude-chunks=date,time \
    "PNG24:$help_images/$2"
}
helpimg app_48.png app.png
helpimg warning_16.png warning.png
helpimg generic_32.png program.png
i=0
for name in uninstall delete_from_list print simple_report help_on_application online_support readme help_topics; do
  helpimg "tb${i}_32.png" "toolbar_$name.png"
  i=$((i + 1))
done
helpimg taskpane_caption.png taskpane_caption.png
