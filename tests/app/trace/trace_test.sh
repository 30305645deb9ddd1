#!/usr/bin/env bash
# /trace end to end, through real installers, in a throwaway copy of the test prefix (never a user's):
# installers are child processes that write the real registry and disk of that copy.
#   - an NSIS setup (finch.nsi) that installs into a vendor folder another program of the vendor
#     already uses, adds a Start menu shortcut, its entry, a settings key, a Run value and changes a
#     shared value: the trace holds exactly that, nothing that existed before, and its entry;
#   - a Windows Installer package built here (wren.wxs, wixl): its files, keys, values and entry, and
#     Windows Installer's own bookkeeping held apart;
#   - an installer that fails, one that runs past the limit, wrong command lines, the /log file;
#   - after both programs are removed by their own uninstallers (which leave files, a key and a value
#     behind) and the user has changed a settings file, what the traces say about the leftovers, as
#     the leftover search reads them (trace_evidence_check): exactly what was left, as the install
#     left it, and the changed settings file as changed; the traces themselves are kept;
#   - the leftover search for each (trace_evidence_check /search, the program as its entry described
#     it): exactly what the uninstallers left, checked, the changed settings file unchecked, and the
#     value the setup changed offered to be put back; Remove (those and the old value, into a leftover
#     set) leaves exactly the state before the install for what the traces name, but for the settings
#     file left unchecked; /restore puts back exactly what Remove took, and so does importing the
#     set's .reg twin with regedit, as regedit /e, file hashes and times show.
# usage: trace_test.sh <bin dir>
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
bin=${1:?bin dir}
source "$root/tests/support/throwaway_prefix.sh" trace
has_line() { grep -qxF -- "$2" <<<"$1"; }  # has_line <text> <whole line>
contains() { grep -qF -- "$2" <<<"$1"; }

for tool in makensis wixl iconv od; do
  command -v $tool >/dev/null || fail_now "$tool is not installed (scripts/setup-deps.sh installs it)"
done
for f in "$bin/Reverezaviv.exe" "$bin/Reverezaviv.com" "$bin/trace_evidence_check.exe" "$bin/relay_uninstaller.exe"; do
  [ -f "$f" ] || fail_now "missing $f (build first)"
done

makensis -V1 -DOUT_FILE="$work/finch-setup.exe" "$here/finch.nsi" || fail_now "makensis"
(cd "$work" && printf 'wren tool' >wren.txt && printf 'catalog' >catalog.db && wixl -o wren.msi "$here/wren.wxs") ||
  fail_now "wixl"
copy_test_prefix
# On Windows the profile's Desktop and Documents are folders of their own; Wine links them to the Unix
# home, whose whole tree a recording would then walk.
for link in "$WINEPREFIX"/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos}; do
  if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
done
# Wine's menu integration writes into the Unix home and a key of its own for every shortcut: no part
# of what an installer does on Windows.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
wineserver -p </dev/null >/dev/null 2>&1
(cd "$work" && wine cmd /c exit) </dev/null >/dev/null 2>&1

drive_c=$WINEPREFIX/drive_c
app_dir="$drive_c/Program Files/Reverezaviv"
mkdir -p "$app_dir" "$drive_c/Setups" "$drive_c/Tools"
cp "$bin/Reverezaviv.exe" "$bin/Reverezaviv.com" "$bin/trace_evidence_check.exe" "$app_dir/"
cp "$work/finch-setup.exe" "$work/wren.msi" "$drive_c/Setups/"
cp "$bin/relay_uninstaller.exe" "$drive_c/Tools/relay.exe"

REG='C:\windows\system32\reg.exe'
reg() { (cd "$work" && wine "$REG" "$@") </dev/null >/dev/null 2>&1; }
# What was there before: another program of the same vendor, the vendor's shared settings key with a
# value the installer changes, and the Run key it adds a value to.
mkdir -p "$drive_c/Program Files/Finch Works/Finch Sketch"
printf 'sketch' >"$drive_c/Program Files/Finch Works/Finch Sketch/sketch.exe"
reg add 'HKCU\Software\Finch Works\Shared' /v Theme /d blue /f
reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Other /d 'C:\Tools\other.exe' /f

# The places the traces name, as the system's own tools show them: regedit /e of the keys (UTF-16
# turned into UTF-8, which loses nothing) and every file's name, size, time and hash.
snap_registry() {
  local key
  for key in 'HKEY_CURRENT_USER\Software\Finch Works' \
    'HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run' \
    'HKEY_LOCAL_MACHINE\Software\Wren Tools'; do
    echo "== $key"
    rm -f "$drive_c/Tools/snap.reg"
    (cd "$work" && wine regedit /e 'C:\Tools\snap.reg' "$key") </dev/null >/dev/null 2>&1
    if [ -f "$drive_c/Tools/snap.reg" ]; then iconv -f UTF-16LE -t UTF-8 "$drive_c/Tools/snap.reg"; else echo missing; fi
  done
}
snap_files() {
  (cd "$drive_c/Program Files" && find 'Finch Works' 'Wren Tools' -printf '%y %p\n' 2>/dev/null | LC_ALL=C sort &&
    find 'Finch Works' 'Wren Tools' -type f -printf '%p %s %T@ %m\n' 2>/dev/null | LC_ALL=C sort &&
    find 'Finch Works' 'Wren Tools' -type f -exec sha256sum {} + 2>/dev/null | LC_ALL=C sort -k2)
}
registry_before_install=$(snap_registry)
files_before_install=$(snap_files)

# Runs the console companion from the program's folder; sets out, err and rc.
run() {
  (cd "$app_dir" && wine ./Reverezaviv.com "$@") </dev/null >"$work/out" 2>"$work/err"
  rc=$?
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
  { echo "$out"; echo "$err"; } | sed '/^$/d; s/^/   | /'
}
# The Unix path of the trace named by the output's last line.
trace_file() {
  local path
  path=$(sed -n 's/^trace\t//p' <<<"$out" | tail -1)
  [ -n "$path" ] && printf '%s%s' "$drive_c" "$(sed 's|^C:||; s|\\|/|g' <<<"$path")"
}
# A trace's record lines, sorted, file times left out (the test cannot know them).
records() {
  tr -d '\r' <"$1" | awk -F'\t' 'NR > 6 && $1 != "end" {
    if ($1 == "created" && $2 == "file") print $1 "\t" $2 "\t" $3 "\t" $4; else print }' | LC_ALL=C sort
}
# Text as the registry holds REG_SZ data (UTF-16LE with its terminator), in upper-case hex.
hex_text() { printf '%s' "$1" | iconv -t UTF-16LE | od -An -tx1 -v | tr -d ' \n' | tr a-f A-F; printf '0000'; }
size_of() { stat -c %s "$1"; }
same_lines() {  # same_lines <description> <expected> <actual>
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    diff <(echo "$2") <(echo "$3") | sed 's/^/   /'
    failures=$((failures + 1))
  fi
}

PF='C:\Program Files'
FINCH="$PF\\Finch Works\\Finch Notes"
MENU='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Finch Notes'
UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
WREN_CODE='{7E2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9}'

echo "== an NSIS setup into a vendor folder that is already there"
run /trace 'C:\Setups\finch-setup.exe' "/log:Z:${work//\//\\}\\trace.log"
check "exit code 0 (got $rc)" test $rc -eq 0
check "the entry it registered, then the trace" test "$(head -1 <<<"$out")" = $'entry\tHKLM:FinchNotes\tFinch Notes'
check "two lines, nothing on standard error" test "$(wc -l <<<"$out")" -eq 2 -a -z "$err"
finch_trace=$(trace_file)
check "the trace is traces\\trace0000.txt in the backups folder" \
  test "$finch_trace" = "$app_dir/backups/traces/trace0000.txt"
check "its header names the installer" has_line "$(tr -d '\r' <"$finch_trace")" $'installer\tC:\\Setups\\finch-setup.exe'
check "and its result" has_line "$(tr -d '\r' <"$finch_trace")" $'result\tok'
expected=$(LC_ALL=C sort <<EOF
changed	value	HKCU\\Software\\Finch Works\\Shared	Theme	1	$(hex_text blue)	1	$(hex_text green)
created	folder	$FINCH
created	folder	$FINCH\\data
created	file	$FINCH\\data\\template.txt	8
created	file	$FINCH\\finch.exe	13
created	file	$FINCH\\settings.ini	18
created	file	$FINCH\\uninst.exe	$(size_of "$drive_c/Program Files/Finch Works/Finch Notes/uninst.exe")
created	folder	$MENU
created	file	$MENU\\Finch Notes.lnk	$(size_of "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Finch Notes/Finch Notes.lnk")
created	key	$UNINSTALL\\FinchNotes
created	value	$UNINSTALL\\FinchNotes	DisplayName	1	$(hex_text 'Finch Notes')
created	value	$UNINSTALL\\FinchNotes	InstallLocation	1	$(hex_text "$FINCH")
created	value	$UNINSTALL\\FinchNotes	QuietUninstallString	1	$(hex_text "\"$FINCH\\uninst.exe\" /S")
created	value	$UNINSTALL\\FinchNotes	UninstallString	1	$(hex_text "\"$FINCH\\uninst.exe\"")
created	key	HKCU\\Software\\Finch Works\\Finch Notes
created	value	HKCU\\Software\\Finch Works\\Finch Notes	Version	1	$(hex_text 1.0)
created	value	HKCU\\Software\\Finch Works\\Finch Notes	Windows	4	02000000
created	value	HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run	FinchAgent	1	$(hex_text "\"$FINCH\\finch.exe\" /agent")
entry	HKLM:FinchNotes	Finch Notes
EOF
)
same_lines "the trace holds exactly what the setup added and changed (not the vendor folder, nor the other program)" \
  "$expected" "$(records "$finch_trace")"
log=$(tr -d '\r' <"$work/trace.log" 2>/dev/null)
echo "$log" | sed 's/^/   /'
check "the log: recorded" grep -qE $'\trecord\tdone: [0-9]+ items$' <<<"$log"
check "the log: the installer's start" grep -qF $'\tinstall\tstart: "C:\\Setups\\finch-setup.exe"' <<<"$log"
check "the log: its end" grep -qF $'\tinstall\tended: exit code 0' <<<"$log"
check "the log: the trace" grep -qF $'\ttrace\twritten: C:\\Program Files\\Reverezaviv\\backups\\traces\\trace0000.txt, 1 entry' <<<"$log"

echo "== a Windows Installer package, through MsiExec.exe /i"
run /trace 'C:\Setups\wren.msi' /args:/qn
check "exit code 0 (got $rc)" test $rc -eq 0
check "the entry it registered" has_line "$out" $'entry\tHKLM:'"$WREN_CODE"$'\tWren Tools'
wren_trace=$(trace_file)
check "the next free number" test "$wren_trace" = "$app_dir/backups/traces/trace0001.txt"
check "the package ran through msiexec" has_line "$(tr -d '\r' <"$wren_trace")" $'installer\tC:\\Setups\\wren.msi'
bookkeeping='^created	(file|folder)	C:\\windows\\Installer(\\|	|$)|^created	(key|value)	HKLM\\Software\\(Classes\\Installer|Microsoft\\Windows\\CurrentVersion\\Installer)(\\|	|$)'
all=$(records "$wren_trace")
expected=$(LC_ALL=C sort <<EOF
created	folder	$PF\\Wren Tools
created	file	$PF\\Wren Tools\\wren.txt	9
created	file	$PF\\Wren Tools\\catalog.db	7
created	key	HKLM\\Software\\Wren Tools
created	value	HKLM\\Software\\Wren Tools	Path	1	$(hex_text "$PF\\Wren Tools\\")
created	key	HKLM\\Software\\Wren Tools\\Catalog
created	value	HKLM\\Software\\Wren Tools\\Catalog	Entries	4	0C000000
created	key	$UNINSTALL\\$WREN_CODE
entry	HKLM:$WREN_CODE	Wren Tools
EOF
)
same_lines "the trace holds exactly the package's files, keys and values and its entry" "$expected" \
  "$(grep -vE "$bookkeeping" <<<"$all" | grep -vF $'created\tvalue\t'"$UNINSTALL\\$WREN_CODE"$'\t')"
check "with the entry's values" has_line "$all" \
  $'created\tvalue\t'"$UNINSTALL\\$WREN_CODE"$'\tDisplayName\t1\t'"$(hex_text 'Wren Tools')"
check "and Windows Installer's own bookkeeping: its copy of the package" grep -qE $'^created\tfile\tC:\\\\windows\\\\Installer\\\\[^\\\\]+\\.msi\t' <<<"$all"
check "its product registration" grep -qF $'created\tkey\tHKLM\\Software\\Classes\\Installer\\Products\\' <<<"$all"
check "its per-machine data" grep -qF $'created\tkey\tHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\' <<<"$all"

echo "== installers that fail or run past the limit; wrong command lines"
run /trace 'C:\Tools\relay.exe' /args:/exit:7
check "a failed installer: exit code 4 (got $rc)" test $rc -eq 4
check "says so" contains "$err" "The installer ended with exit code 7."
check "and still writes the trace, with that result" has_line "$(tr -d '\r' <"$(trace_file)")" $'result\tfailed 7'
run /trace 'C:\Tools\relay.exe' /args:/wait:30000 /timeout:0.02
check "past the limit: exit code 4 (got $rc)" test $rc -eq 4
check "the trace says timed-out" has_line "$(tr -d '\r' <"$(trace_file)")" $'result\ttimed-out'
check "nothing was stopped" contains "$err" "nothing was stopped"
run /trace
check "no installer: exit code 2 (got $rc)" test $rc -eq 2
check "the usage follows" contains "$err" "Reverezaviv.exe /trace <installer>"
run /trace 'C:\Setups\no such setup.exe'
check "a missing installer: exit code 2 (got $rc)" test $rc -eq 2
check "named" contains "$err" 'The installer "C:\Setups\no such setup.exe" does not exist.'
traces_before=$(ls "$app_dir/backups/traces" | wc -l)
run /trace 'C:\Setups\finch-setup.exe' "/log:Z:${work//\//\\}\\no such folder\\trace.log"
check "a log that cannot be written: exit code 1 (got $rc)" test $rc -eq 1
check "nothing was run" test "$(ls "$app_dir/backups/traces" | wc -l)" -eq "$traces_before"
check "only traces in the traces folder" test -z "$(ls "$app_dir/backups/traces" | grep -v '^trace[0-9a-f]\{4\}\.txt$')"

echo "== removed by their own uninstallers, which leave things behind; a settings file changed since"
run /uninstall FinchNotes "HKLM:$WREN_CODE" /quiet
check "both removed: exit code 0 (got $rc)" test $rc -eq 0
printf 'theme=dark\r\n' >>"$drive_c/Program Files/Finch Works/Finch Notes/settings.ini"
evidence() { (cd "$app_dir" && wine ./trace_evidence_check.exe "$1") </dev/null 2>/dev/null | tr -d '\r' | LC_ALL=C sort; }
expected=$(LC_ALL=C sort <<EOF
as-left	offer	installer	folder	$FINCH
as-left	offer	installer	folder	$FINCH\\data
as-left	offer	installer	file	$FINCH\\data\\template.txt
changed	offer	installer	file	$FINCH\\settings.ini
as-left	offer	installer	key	HKCU\\Software\\Finch Works\\Finch Notes
as-left	offer	installer	value	HKCU\\Software\\Finch Works\\Finch Notes [Version]
as-left	offer	installer	value	HKCU\\Software\\Finch Works\\Finch Notes [Windows]
as-left	offer	installer	value	HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run [FinchAgent]
as-left	offer	installer	changed-value	HKCU\\Software\\Finch Works\\Shared [Theme]
EOF
)
same_lines "the NSIS program: what its uninstaller left, as the install left it; the changed settings file changed" \
  "$expected" "$(evidence HKLM:FinchNotes)"
expected=$(LC_ALL=C sort <<EOF
as-left	offer	installer	folder	$PF\\Wren Tools
as-left	offer	installer	file	$PF\\Wren Tools\\catalog.db
as-left	offer	installer	key	HKLM\\Software\\Wren Tools
as-left	offer	installer	key	HKLM\\Software\\Wren Tools\\Catalog
as-left	offer	installer	value	HKLM\\Software\\Wren Tools\\Catalog [Entries]
EOF
)
wren_left=$(evidence "HKLM:$WREN_CODE")
same_lines "the package: what its removal left (Windows Installer's bookkeeping is never offered)" "$expected" \
  "$(grep -v $'\tnever\t' <<<"$wren_left")"
check "whatever bookkeeping remains is marked never" not grep -qE $'\toffer\t.*(\\\\Installer\\\\|Classes\\\\Installer)' <<<"$wren_left"
check "the traces are kept after their programs were removed" test -f "$finch_trace" -a -f "$wren_trace"
(cd "$app_dir" && wine ./trace_evidence_check.exe HKLM:NoSuchEntry) </dev/null >/dev/null 2>&1
check "an entry no trace names has no evidence (exit code 3, got $?)" test $? -eq 3

echo "== the leftover search by the traces; Remove, Restore and the .reg twin"
# The search (or Remove) for the program as its entry described it before its uninstaller ran.
search() {
  (cd "$app_dir" && wine ./trace_evidence_check.exe "$@") </dev/null >"$work/out" 2>"$work/err"
  rc=$?
  out=$(tr -d '\r' <"$work/out")
  sed 's/^/   | /' "$work/err"
}
FINCH_ARGS=(HKLM:FinchNotes 'Finch Notes' "$FINCH")
WREN_ARGS=("HKLM:$WREN_CODE" 'Wren Tools' "$PF\\Wren Tools\\")
search /search "${FINCH_ARGS[@]}"
same_lines "the NSIS program: what its uninstaller left, checked; the changed settings file unchecked; the changed value to be put back" \
  "$(LC_ALL=C sort <<EOF
x	folder	$FINCH\\data	created by its installer
-	file	$FINCH\\settings.ini	created by its installer, changed since it was installed
x	key	HKCU\\Software\\Finch Works\\Finch Notes	created by its installer
x	value	HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run [FinchAgent]	created by its installer
-	old value	HKCU\\Software\\Finch Works\\Shared [Theme]	put back the value it had before the install
EOF
)" "$(LC_ALL=C sort <<<"$out")"
search /search "${WREN_ARGS[@]}"
same_lines "the package: what its removal left, checked" "$(LC_ALL=C sort <<EOF
x	folder	$PF\\Wren Tools	created by its installer
x	key	HKLM\\Software\\Wren Tools	created by its installer
EOF
)" "$(LC_ALL=C sort <<<"$out")"

registry_before_remove=$(snap_registry)
files_before_remove=$(snap_files)
search /remove "${FINCH_ARGS[@]}"
finch_set=$(sed -n 's/^set\t//p' <<<"$out")
check "Remove of the NSIS program's leftovers and its old value: exit code 0 (got $rc)" test $rc -eq 0 -a -n "$finch_set"
search /remove "${WREN_ARGS[@]}"
wren_set=$(sed -n 's/^set\t//p' <<<"$out")
check "Remove of the package's leftovers: exit code 0 (got $rc)" test $rc -eq 0 -a -n "$wren_set"
same_lines "after Remove the registry is as before the install" "$registry_before_install" "$(snap_registry)"
same_lines "and so are the files, but for the settings file the user changed (left unchecked)" \
  "$(printf '%s\n' "$files_before_install" "d Finch Works/Finch Notes" "f Finch Works/Finch Notes/settings.ini" | LC_ALL=C sort)" \
  "$(grep -v '^Finch Works/Finch Notes/settings.ini \|  Finch Works/Finch Notes/settings.ini$' <<<"$(snap_files)" | LC_ALL=C sort)"
check "the set of the NSIS program is format 3 (it holds an old value)" \
  test "$(head -1 "$drive_c$(sed 's|^C:||; s|\\|/|g' <<<"$finch_set")/manifest.txt")" = "Leftover set 3"

run /restore "$finch_set"
check "/restore of the NSIS program's set: exit code 0 (got $rc)" test $rc -eq 0
run /restore "$wren_set"
check "/restore of the package's set: exit code 0 (got $rc)" test $rc -eq 0
same_lines "after Restore the registry is exactly as before Remove" "$registry_before_remove" "$(snap_registry)"
same_lines "and so are the files: names, sizes, times and bytes" "$files_before_remove" "$(snap_files)"

search /remove "${FINCH_ARGS[@]}"
finch_set=$(sed -n 's/^set\t//p' <<<"$out")
check "removed again: exit code 0 (got $rc)" test $rc -eq 0 -a -n "$finch_set"
(cd "$work" && wine regedit /s "$finch_set\\leftovers.reg") </dev/null >/dev/null 2>&1
same_lines "importing the set's .reg twin with regedit puts the registry back as before Remove" \
  "$registry_before_remove" "$(snap_registry)"

[ $failures -eq 0 ] && echo "trace: all checks passed" || echo "trace: $failures check(s) failed"
exit $((failures != 0))
