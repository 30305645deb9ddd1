#!/usr/bin/env bash
# What users download is the stripped program, and its symbols stay usable for a crash report:
#   1. the shipped copy has no debug sections and no symbol table, and is at most 2.5 MB;
#   2. its .gnu_debuglink names the symbol file and carries that file's CRC-32, as gdb checks it;
#   3. the symbol file holds the debug information;
#   4. the shipped copy still runs: its usage reaches standard output and it exits 0.
# usage: stripped_program_test.sh <bin dir>
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:?bin dir}
work=$(mktemp -d "${TMPDIR:-/tmp}/reverezaviv-strip.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
objdump=i686-w64-mingw32-objdump

"$root/scripts/strip-for-dist.sh" "$bin/Reverezaviv.exe" "$work/ship/Reverezaviv.exe" "$work/symbols" ||
  { echo "FAILED: strip-for-dist.sh"; exit 1; }
shipped=$work/ship/Reverezaviv.exe
debug=$work/symbols/Reverezaviv.exe.debug

sections() { "$objdump" -h "$1" | awk '$1 ~ /^[0-9]+$/ {print $2}'; }
no_debug_sections() { ! sections "$shipped" | grep -q '^\.debug'; }
no_symbols() { "$objdump" -t "$shipped" | grep -q 'no symbols'; }
small_enough() { [ "$(stat -c %s "$shipped")" -le $((2560 * 1024)) ]; }
check "no debug sections in the shipped program" no_debug_sections
check "no symbol table in the shipped program" no_symbols
check "the shipped program is at most 2.5 MB ($(stat -c %s "$shipped") bytes)" small_enough

# .gnu_debuglink: the file name, NUL padding to a multiple of 4, then the CRC-32 (little-endian).
link_matches() {
  "$objdump" -s -j .gnu_debuglink "$shipped" | python3 -c '
import sys, zlib
# objdump -s: " <address> <four groups of up to 8 hex digits>  <text>"; the groups take 35 columns.
hexes = "".join(line[1:].split(" ", 1)[1][:35].replace(" ", "")
                for line in sys.stdin if line.startswith(" ") and line.strip())
raw = bytes.fromhex(hexes)
name = raw.split(b"\0", 1)[0]
crc = int.from_bytes(raw[(len(name) + 4) // 4 * 4:][:4], "little")
sys.exit(0 if name == b"Reverezaviv.exe.debug" and crc == zlib.crc32(open(sys.argv[1], "rb").read()) else 1)
' "$debug"
}
check "the debug link names the symbol file and its CRC-32" link_matches
check "the symbol file holds the debug information" bash -c "$objdump -h '$debug' | grep -q '\.debug_info'"

runs() {
  "$root/scripts/wine-run" "$shipped" /? >"$work/usage.txt" 2>"$work/stderr.txt" </dev/null &&
    grep -q '/simple' "$work/usage.txt"
}
check "the shipped program runs and prints its usage" runs

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
