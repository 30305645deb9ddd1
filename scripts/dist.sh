#!/usr/bin/env bash
# `make dist`: the installer and a zip of the program, both in build/dist/.
#   build/dist/Reverezaviv-1.0-setup.exe   NSIS installer (silent with /S)
#   build/dist/Reverezaviv-1.0.zip         the program, its console companion and its help file, to run
#                                          from any folder
#   build/dist/symbols/                    the program's debug information (not shipped): the shipped
#                                          program is stripped and links to it
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
./scripts/build.sh Reverezaviv ReverezavivConsole help_file

version=1.0
dist=build/dist
mkdir -p "$dist"
rm -f "$dist/Reverezaviv-$version-setup.exe" "$dist/Reverezaviv-$version.zip"

# What ships: the program stripped (its symbols kept in build/dist/symbols), the companion (linked
# stripped) and the help file. The tests keep running build/bin, the build they test.
bin=$dist/ship
rm -rf "$bin"
mkdir -p "$bin"
./scripts/strip-for-dist.sh build/bin/Reverezaviv.exe "$bin/Reverezaviv.exe" "$dist/symbols"
cp build/bin/Reverezaviv.com build/bin/uninstaller.chm "$bin/"

makensis -V2 -NOCD \
  -DBIN_DIR="$root/$bin" \
  -DAPP_ICON="$root/resources/art/app.ico" \
  -DOUT_FILE="$root/$dist/Reverezaviv-$version-setup.exe" \
  installer/reverezaviv.nsi

# The zip holds the same three files under one folder; -X leaves out owner and time extras.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/Reverezaviv"
cp "$bin/Reverezaviv.exe" "$bin/Reverezaviv.com" "$bin/uninstaller.chm" "$stage/Reverezaviv/"
(cd "$stage" && zip -q -X -r "$root/$dist/Reverezaviv-$version.zip" Reverezaviv)

echo "make dist: $dist/Reverezaviv-$version-setup.exe and $dist/Reverezaviv-$version.zip"
