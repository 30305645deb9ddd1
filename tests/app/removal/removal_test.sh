#!/usr/bin/env bash
# /uninstall and /restore end to end, through real uninstallers, in a throwaway copy of the test
# prefix (never a user's): uninstallers are child processes that do not see the tests' registry
# remapping, so the entries here are real keys of that copy. The program and its console companion
# are installed into the copy's Program Files, so the journal lands in their backups folder there.
#   - the demo uninstaller through its declared quiet command;
#   - a Windows Installer package built here (wixl), removed by its product code with /qn /norestart
#     (MsiExec of the system folder), which asks for a restart;
#   - an NSIS uninstaller, which copies itself to a temporary folder and works from the copy;
#   - an entry without a quiet way under /quiet; two entries in one call with one failing; a time
#     limit that runs out (the uninstaller is left running); a batch cut short after its first entry;
#     an ambiguous name and a missing one;
#   - /leftovers: the demo uninstaller's folder left behind goes into a leftover set;
#   - /restore of an entry backup, new and over an existing entry, and of the leftover set;
#   - the console companion's output and exit code as cmd sees them.
# usage: removal_test.sh <bin dir> <demo bin dir>
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
bin=${1:?bin dir}
demo_bin=${2:?demo bin dir}
source "$root/tests/support/throwaway_prefix.sh" removal
has_line() { grep -qxF -- "$2" <<<"$1"; }  # has_line <text> <whole line>
contains() { grep -qF -- "$2" <<<"$1"; }

for tool in makensis wixl; do
  command -v $tool >/dev/null || fail_now "$tool is not installed (scripts/setup-deps.sh installs it)"
done
for f in "$bin/Reverezaviv.exe" "$bin/Reverezaviv.com" "$bin/relay_uninstaller.exe" "$demo_bin/demo_uninstall.exe"; do
  [ -f "$f" ] || fail_now "missing $f (build first)"
done

copy_test_prefix
wineserver -p </dev/null >/dev/null 2>&1
(cd "$work" && wine cmd /c exit) </dev/null >/dev/null 2>&1

drive_c=$WINEPREFIX/drive_c
app_dir="$drive_c/Program Files/Reverezaviv"
journal="$app_dir/backups/uninstall-journal.txt"
mkdir -p "$app_dir" "$drive_c/Tools" "$drive_c/Demo/Aurora" "$drive_c/Demo/Granary" "$drive_c/Demo/Heron"
cp "$bin/Reverezaviv.exe" "$bin/Reverezaviv.com" "$app_dir/"
cp "$bin/relay_uninstaller.exe" "$drive_c/Tools/relay.exe"
for d in Aurora Granary Heron; do
  cp "$demo_bin/demo_uninstall.exe" "$drive_c/Demo/$d/uninstall.exe"
  printf 'program' >"$drive_c/Demo/$d/program.dat"
done

UKEY='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall'
RELAY='C:\\Tools\\relay.exe'
# Entries: name, display name, uninstall string, quiet uninstall string ("" for none).
entry() {
  printf '[%s\\%s]\r\n"DisplayName"="%s"\r\n"UninstallString"="%s"\r\n' "$UKEY" "$1" "$2" "$3"
  [ -n "$4" ] && printf '"QuietUninstallString"="%s"\r\n' "$4"
  [ -n "${5:-}" ] && printf '"InstallLocation"="%s"\r\n' "$5"
  printf '\r\n'
}
relay_deleting() {  # relay_deleting <key> <more options>: a relay that removes the entry
  printf '%s /hops:1 /delete:HKLM\\\\Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\%s %s' \
    "$RELAY" "$1" "$2"
}
{
  printf 'REGEDIT4\r\n\r\n'
  entry Aurora "Aurora Sketchpad" 'C:\\Demo\\Aurora\\uninstall.exe' 'C:\\Demo\\Aurora\\uninstall.exe /quiet' 'C:\\Demo\\Aurora'
  entry Granary "Granary Recipe Box" 'C:\\Demo\\Granary\\uninstall.exe' 'C:\\Demo\\Granary\\uninstall.exe /quiet' 'C:\\Demo\\Granary'
  entry Heron "Heron Fonts" 'C:\\Demo\\Heron\\uninstall.exe' 'C:\\Demo\\Heron\\uninstall.exe /quiet' 'C:\\Demo\\Heron'
  entry Quail "Quail Viewer" "$RELAY" ""
  entry Failing "Failing Tool" "$RELAY" "$RELAY /exit:7"
  entry Slow "Slow Remover" "$RELAY" "$(relay_deleting Slow /wait:15000)"
  entry Swift "Swift Remover" "$RELAY" "$(relay_deleting Swift /wait:300)"
  entry Stalled "Stalled Remover" "$RELAY" "$(relay_deleting Stalled /wait:60000)"
  entry TwinA "Twin App" "$RELAY" "$(relay_deleting TwinA /wait:0)"
  entry TwinB "Twin App" "$RELAY" "$(relay_deleting TwinB /wait:0)"
} >"$work/entries.reg"
(cd "$work" && wine regedit /s 'Z:'"${work//\//\\}"'\entries.reg') </dev/null >/dev/null 2>&1

REG='C:\windows\system32\reg.exe'
entry_exists() { (cd "$work" && wine "$REG" query "$UKEY\\$1") </dev/null >/dev/null 2>&1; }
check "the entries are registered" entry_exists TwinB

# The self-copying NSIS program and the Windows Installer package, installed by their own setups.
makensis -V1 -DOUT_FILE="$work/pipit-setup.exe" "$here/pipit.nsi" || fail_now "makensis"
printf 'larkspur' >"$work/readme.txt"
(cd "$work" && wixl -o larkspur.msi "$here/larkspur.wxs") || fail_now "wixl"
# wine waits for the program it starts (the server is persistent: wineserver -w would wait for ever).
(cd "$work" && wine ./pipit-setup.exe && wine msiexec /i larkspur.msi /qn) </dev/null >/dev/null 2>&1
check "the NSIS program is installed" entry_exists PipitPlayer
check "the Windows Installer package is installed" entry_exists '{6D1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8}'

# Runs the console companion from the program's folder; sets out, err and rc.
uninstall() {
  (cd "$app_dir" && wine ./Reverezaviv.com "$@") </dev/null >"$work/out" 2>"$work/err"
  rc=$?
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
  { echo "$out"; echo "$err"; } | sed '/^$/d; s/^/   | /'
}
journal_text() { tr -d '\r' <"$journal" 2>/dev/null; }

echo "== quiet commands: the demo uninstaller, Windows Installer with a restart, a self-copying NSIS uninstaller"
uninstall /uninstall "Aurora Sketchpad" HKLM:{6D1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8} "pipit player" /quiet
check "exit code 0 (got $rc)" test $rc -eq 0
check "demo program removed" has_line "$out" $'removed\tAurora Sketchpad\texit code 0'
check "its files and entry are gone" not test -e "$drive_c/Demo/Aurora/program.dat"
check "msi removed with a restart" has_line "$out" $'removed\tHKLM:{6D1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8}\trestart needed'
check "msi files gone" not test -e "$drive_c/Program Files/Larkspur Notes/readme.txt"
check "NSIS program removed after its copy finished" has_line "$out" $'removed\tpipit player\texit code 0'
check "NSIS files gone" not test -e "$drive_c/Program Files/Pipit Player/pipit.txt"
check "three lines, nothing on standard error" test "$(wc -l <<<"$out")" -eq 3 -a -z "$err"
check "the msi ran by product code with /qn /norestart, from the system folder" \
  contains "$(journal_text)" '"C:\windows\system32\msiexec.exe" /X{6D1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8} /qn /norestart'

echo "== no quiet way; two entries with one failing"
uninstall /uninstall "Quail Viewer" /quiet
check "exit code 5 (got $rc)" test $rc -eq 5
check "reported, not run" contains "$out" $'no-quiet-way\tQuail Viewer\t'
check "the entry stays" entry_exists Quail
uninstall /uninstall "Failing Tool" "Granary Recipe Box" /quiet
check "exit code 4 (got $rc)" test $rc -eq 4
check "the failing one" has_line "$out" $'failed\tFailing Tool\texit code 7; the entry is still in the list'
check "the other still removed" has_line "$out" $'removed\tGranary Recipe Box\texit code 0'
check "the failing entry stays" entry_exists Failing

echo "== a time limit that runs out: reported, nothing stopped"
uninstall /uninstall "Slow Remover" /quiet /timeout:0.05
check "exit code 4 (got $rc)" test $rc -eq 4
check "reported as failed" has_line "$out" $'failed\tSlow Remover\tstill running after 0.05 minutes; nothing was stopped'
check "it came back while the uninstaller still worked" entry_exists Slow
for _ in $(seq 1 100); do entry_exists Slow || break; sleep 0.2; done
check "the uninstaller was left to finish its work" not entry_exists Slow

echo "== ambiguous and missing names"
before=$(journal_text)
uninstall /uninstall "Twin App" "Swift Remover" /quiet
check "ambiguous: exit code 2 (got $rc)" test $rc -eq 2
check "the candidates are listed by key" contains "$err" "HKLM:TwinA  Twin App"
check "both of them" contains "$err" "HKLM:TwinB  Twin App"
check "nothing ran" entry_exists Swift
check "nothing journaled" test "$(journal_text)" = "$before"
uninstall /uninstall "No Such Program" "Swift Remover" /quiet
check "missing: exit code 3 (got $rc)" test $rc -eq 3
check "reported" has_line "$out" $'not-found\tNo Such Program\tno such entry in the list'
check "the rest still ran" has_line "$out" $'removed\tSwift Remover\texit code 0'

echo "== a batch cut short after its first entry"
: >"$work/log.txt"
(cd "$app_dir" && exec wine ./Reverezaviv.exe /uninstall HKLM:TwinA "Stalled Remover" /quiet \
  "/log:Z:${work//\//\\}\\log.txt") </dev/null >/dev/null 2>&1 &
batch=$!
for _ in $(seq 1 150); do grep -q $'Stalled Remover\tuninstall\tstart' "$work/log.txt" && break; sleep 0.2; done
kill -9 $batch 2>/dev/null
wait $batch 2>/dev/null
log=$(tr -d '\r' <"$work/log.txt")
echo "$log" | sed 's/^/   /'
check "the first entry's result is in the /log copy" contains "$log" $'HKLM:TwinA\tuninstall\tremoved: exit code 0'
check "the second entry's start is there" contains "$log" $'Stalled Remover\tuninstall\tstart HKLM:Stalled: '
check "and no result for it, nor an end" not grep -qE $'Stalled Remover\tuninstall\t[^s]|batch\tend' <<<"$log"
check "the journal holds the same lines" contains "$(journal_text)" "$log"

echo "== the journal cannot be written: nothing runs"
before=$(journal_text)
uninstall /uninstall HKLM:TwinB /quiet "/log:Z:${work//\//\\}\\no such folder\\log.txt"
check "exit code 1 (got $rc)" test $rc -eq 1
check "no line in the other journal either" test "$(journal_text)" = "$before"
check "says so" contains "$err" "could not be written: nothing was run"
check "the entry is untouched" entry_exists TwinB

echo "== /restore of an entry backup"
cp "$root/tests/backup/golden/foo.bak" "$drive_c/foo.bak"
uninstall /restore 'C:\foo.bak'
check "restored: exit code 0 (got $rc)" test $rc -eq 0
check "the entry is back" entry_exists Foo
check "says what it restored" contains "$out" 'Restored "Foo" (HKLM:Foo)'
backups_before=$(ls "$app_dir/backups" | grep -c '\.bak$')
uninstall /restore 'C:\foo.bak'
check "over the existing entry: exit code 0 (got $rc)" test $rc -eq 0
check "which was backed up first" test "$(ls "$app_dir/backups" | grep -c '\.bak$')" -eq $((backups_before + 1))
uninstall /restore 'C:\no such.bak'
check "no such backup: exit code 3 (got $rc)" test $rc -eq 3
uninstall /restore
check "wrong command line: exit code 2 (got $rc)" test $rc -eq 2

echo "== /leftovers: what the uninstaller left goes into a leftover set, which /restore brings back"
uninstall /uninstall "Heron Fonts" /quiet /leftovers
check "exit code 0 (got $rc)" test $rc -eq 0
check "removed, with its leftovers moved" grep -qE $'^removed\tHeron Fonts\texit code 0; [0-9]+ leftovers? moved into ' <<<"$out"
check "the program's folder with the uninstaller left in it is gone" not test -e "$drive_c/Demo/Heron"
check "the journal has the leftovers step" grep -qE $'Heron Fonts\tleftovers\tremoved: ' <<<"$(journal_text)"
set_dir=$(ls -d "$app_dir"/backups/leftovers* 2>/dev/null | head -1)
check "a leftover set in the backups folder" test -n "$set_dir"
uninstall /restore "C:\\Program Files\\Reverezaviv\\backups\\$(basename "$set_dir")"
check "set restored: exit code 0 (got $rc)" test $rc -eq 0
check "the folder is back" test -f "$drive_c/Demo/Heron/uninstall.exe"
check "and the set, restored whole, is gone" not test -e "$set_dir"
uninstall /restore 'C:\Tools'
check "a folder that is no set: exit code 3 (got $rc)" test $rc -eq 3

echo "== the console companion in cmd"
printf '@echo off\r\ncd /d "C:\\Program Files\\Reverezaviv"\r\nReverezaviv /uninstall HKLM:TwinB "Quail Viewer" /quiet\r\necho exit=%%errorlevel%%\r\n' \
  >"$drive_c/batch.cmd"
cmd_out=$( (cd "$work" && wine cmd /c 'C:\batch.cmd') </dev/null 2>&1 | tr -d '\r')
echo "$cmd_out" | sed 's/^/   /'
check "cmd sees the lines" has_line "$cmd_out" $'removed\tHKLM:TwinB\texit code 0'
check "and the other" contains "$cmd_out" $'no-quiet-way\tQuail Viewer\t'
check "and the exit code" has_line "$cmd_out" "exit=5"

[ $failures -eq 0 ] && echo "removal: all checks passed" || echo "removal: $failures check(s) failed"
exit $((failures != 0))
