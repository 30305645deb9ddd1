#!/usr/bin/env bash
# The .reg twins against the system's own tools, in throwaway copies of the test prefixes (never a
# user's): regedit and reg are child processes, which the tests' registry remapping does not reach,
# so the keys here are real keys of those copies.
#   - an entry holding every value type (empty and very long strings, quotes and backslashes, line
#     breaks, an inner zero, no terminator, names in Greek, Japanese and with an emoji, the default
#     value, a subkey tree, a DWORD of three bytes, a QWORD, REG_NONE, a 64 KB binary, type 0x20) is
#     backed up by the program's code, deleted, and imported from its twin with "regedit /s", then
#     again with "reg import"; each time the key is compared with the original value by value, bytes
#     and types;
#   - the twin's lines are those "regedit /e" writes for the same values, wrapping included, except
#     where regedit's export itself loses data (a line break written as \n, which Windows' regedit
#     does not read; the inner zero, the missing terminator and the short DWORD, which it drops);
#   - /export of the backup writes the twin's bytes; the twin of a leftover set imports back too;
#   - in the 64-bit prefix, entries of the 32-bit and of the 64-bit view go back to their own view
#     through the 64-bit regedit and reg that a double-click and a console start.
# Not covered, because a backup cannot hold it: a string value of an odd number of bytes (the
# registry's 8-bit calls, which backups read through, drop the last byte); the twin is built from the
# backup and so drops it too.
# usage: reg_twin_test.sh <bin dir>
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
bin=${1:?bin dir}
source "$root/tests/support/throwaway_prefix.sh" regtwin
source_prefix64=${REVEREZAVIV_WINEPREFIX64:-$root/build/wine/prefix64}

for f in "$bin/Reverezaviv.exe" "$bin/Reverezaviv.com" "$bin/reg_twin_check.exe"; do
  [ -f "$f" ] || fail_now "missing $f (build first)"
done

UNINSTALL='Software\Microsoft\Windows\CurrentVersion\Uninstall'
REG='C:\windows\system32\reg.exe'

# Starts the prefix in $WINEPREFIX and installs the program and the checker in C:\tools.
start_prefix() {
  wineserver -p </dev/null >/dev/null 2>&1
  (cd "$work" && wine cmd /c exit) </dev/null >/dev/null 2>&1
  tools=$WINEPREFIX/drive_c/tools
  rm -rf "$tools"
  mkdir -p "$tools"
  cp "$bin/Reverezaviv.exe" "$bin/Reverezaviv.com" "$bin/reg_twin_check.exe" "$tools/"
}
win() { (cd "$work" && wine "$@") </dev/null 2>>"$work/wine.log"; }
check_tool() { win 'C:\tools\reg_twin_check.exe' "$@" >/dev/null; }
unix_path() { printf '%s/drive_c/%s' "$WINEPREFIX" "$(printf '%s' "${1#C:\\}" | tr '\\' /)"; }

# The value blocks of a .reg file, one per line (continuation lines joined with "|"), as UTF-8.
blocks() {
  iconv -f UTF-16LE -t UTF-8 "$1" | tr -d '\r' | sed '1s/^\xef\xbb\xbf//' |
    awk '/^["@]/ { block = $0; while (block ~ /\\$/ && (getline more) > 0) block = block "|" more; print block }'
}

# round_trip <where> <entry key> <the full path regedit names it by>
round_trip() {
  local where=$1 key=$2 full=$3 path="$UNINSTALL\\$2"
  echo "== $where: $key"
  check_tool delete "$where" "$path"
  check "the fixture entry is made" check_tool make "$where" "$path"
  check_tool dump "$where" "$path" 'C:\tools\original.txt'
  check "it holds 6 keys and 33 values" test "$(grep -c '^K' "$WINEPREFIX/drive_c/tools/original.txt")" -eq 6 \
    -a "$(grep -c '^V' "$WINEPREFIX/drive_c/tools/original.txt")" -eq 33
  local bak
  bak=$(win 'C:\tools\reg_twin_check.exe' backup "$where" "$key" | tr -d '\r')
  check "backed up: $bak" test -n "$bak"
  local twin=${bak%.bak}.reg twin_unix
  twin_unix=$(unix_path "$twin")
  check "the twin is beside the backup" test -f "$twin_unix"
  check "the twin names $full" grep -qF "[$full]" <(iconv -f UTF-16LE -t UTF-8 "$twin_unix")

  for tool in regedit reg; do
    check_tool delete "$where" "$path"
    check "$tool: the entry is gone before the import" not check_tool dump "$where" "$path" 'C:\tools\gone.txt'
    if [ $tool = regedit ]; then win regedit /s "$twin"; else win "$REG" import "$twin" >/dev/null; fi
    check_tool dump "$where" "$path" "C:\\tools\\$tool.txt"
    check "$tool: every key and value is back, bytes and types" \
      cmp -s "$WINEPREFIX/drive_c/tools/original.txt" "$WINEPREFIX/drive_c/tools/$tool.txt"
  done

  # The yardstick for the lines: what regedit itself writes for the same key.
  win regedit /e 'C:\tools\regedit-export.reg' "$full"
  blocks "$WINEPREFIX/drive_c/tools/regedit-export.reg" >"$work/regedit-blocks"
  blocks "$twin_unix" >"$work/twin-blocks"
  # 33 values; regedit's export loses four of them (see above), the other 29 must be the same lines.
  local lossy='^"(Lines|InnerZero|NoTerminator|ShortDword)"='
  local compared missing
  compared=$(grep -cvE "$lossy" "$work/regedit-blocks")
  missing=$(grep -vE "$lossy" "$work/regedit-blocks" | grep -cvxFf "$work/twin-blocks")
  check "the twin's lines are regedit's own ($compared compared, $missing differ)" \
    test "$compared" -eq 29 -a "$missing" -eq 0
  grep -vE "$lossy" "$work/regedit-blocks" | grep -vxFf "$work/twin-blocks" | cut -c1-160 | sed 's/^/   regedit: /'
  check "the wrapped 64 KB binary is among them" grep -q '^"Blob"=hex:00,07,0e,.*|  ' "$work/twin-blocks"

  win 'C:\tools\Reverezaviv.com' /export "$bak" 'C:\tools\exported.reg' >/dev/null
  check "/export of the backup writes the twin's bytes" cmp -s "$twin_unix" "$WINEPREFIX/drive_c/tools/exported.reg"
  check_tool delete "$where" "$path"
}

copy_test_prefix
start_prefix
round_trip HKLM TwinMachine 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\TwinMachine'
round_trip HKCU TwinUser 'HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\TwinUser'

echo "== a leftover set's twin"
win "$REG" add 'HKCU\Software\TwinSet\Deeper' /v Zoom /d 2 /f >/dev/null
win "$REG" add 'HKCU\Software\TwinSet' /v Mode /t REG_DWORD /d 7 /f >/dev/null
win "$REG" add 'HKCU\Software\TwinRun' /v TwinSet /d 'C:\TwinSet\run.exe' /f >/dev/null
win "$REG" add 'HKCU\Software\TwinRun' /v Other /d stays /f >/dev/null
check_tool dump HKCU 'Software\TwinSet' 'C:\tools\set-before.txt'
check_tool dump HKCU 'Software\TwinRun' 'C:\tools\run-before.txt'
set_dir=$(win 'C:\tools\reg_twin_check.exe' set 'Software\TwinSet' 'Software\TwinRun' TwinSet | tr -d '\r')
check "the set is made: $set_dir" test -n "$set_dir"
check "its key is gone" not check_tool dump HKCU 'Software\TwinSet' 'C:\tools\gone.txt'
win regedit /s "$set_dir\\leftovers.reg"
check_tool dump HKCU 'Software\TwinSet' 'C:\tools\set-after.txt'
check_tool dump HKCU 'Software\TwinRun' 'C:\tools\run-after.txt'
check "regedit puts the key back whole" cmp -s "$WINEPREFIX/drive_c/tools/set-before.txt" "$WINEPREFIX/drive_c/tools/set-after.txt"
check "and the value beside the one that stayed" \
  cmp -s "$WINEPREFIX/drive_c/tools/run-before.txt" "$WINEPREFIX/drive_c/tools/run-after.txt"
win 'C:\tools\Reverezaviv.com' /export "$set_dir" 'C:\tools\set.reg' >/dev/null
check "/export of the set writes its twin's bytes" cmp -s "$(unix_path "$set_dir\\leftovers.reg")" "$WINEPREFIX/drive_c/tools/set.reg"

# The 64-bit prefix: the program runs under WOW64 there, and both views are real.
wineserver -k </dev/null >/dev/null 2>&1
wineserver -w </dev/null >/dev/null 2>&1
[ -f "$source_prefix64/.reverezaviv-ready" ] || fail_now "no ready 64-bit test prefix in $source_prefix64"
export WINEPREFIX=$work/prefix64 WINEARCH=win64
cp -a "$source_prefix64" "$WINEPREFIX" || fail_now "copying the 64-bit prefix"
rm -f "$WINEPREFIX/.update-timestamp"
start_prefix
round_trip HKLM32 Twin32 'HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Twin32'
round_trip HKLM64 Twin64 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Twin64'

[ $failures -eq 0 ] && echo "reg twins: all checks passed" || echo "reg twins: $failures check(s) failed"
exit $((failures != 0))
