#!/usr/bin/env bash
# Makes the shipped copy of a program: every symbol and debug section stripped, with a debug link to
# a symbol file kept beside the distribution (never shipped) for whoever debugs a crash report.
#   strip-for-dist.sh <built program> <shipped copy> <symbols folder>
# The symbol file is <symbols folder>/<name>.debug; the shipped copy names it and carries its CRC, so
# gdb finds and checks it when it lies next to the program or in a debug folder.
set -euo pipefail
built=${1:?built program}
shipped=${2:?shipped copy}
symbols=${3:?symbols folder}
objcopy=${OBJCOPY:-i686-w64-mingw32-objcopy}
mkdir -p "$symbols" "$(dirname "$shipped")"
debug=$symbols/$(basename "$shipped").debug
"$objcopy" --only-keep-debug "$built" "$debug"
# --add-gnu-debuglink reads the symbol file by the path given and stores its base name.
"$objcopy" --strip-all --add-gnu-debuglink="$debug" "$built" "$shipped"
