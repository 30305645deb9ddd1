#!/usr/bin/env bash
# The installer, end to end, in a throwaway copy of the test prefix (never a user's):
#   1. the installer built from the program run silently (/S) installs the program and its help file
#      into Program Files, the Start menu shortcuts and the program's own uninstall entry;
#   2. the program's catalogue lists the installed program with its icon and size, not suspicious;
#   3. the entry's own uninstall command run silently (/S) leaves no file, shortcut or entry behind;
#   4. installed again with a backup in its backups folder, a silent uninstall keeps the backup (the
#      user's data) and removes everything else.
# usage: installer_test.sh <bin dir>
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:?bin dir}
source "$root/tests/support/throwaway_prefix.sh" installer

command -v makensis >/dev/null || fail_now "makensis is not installed (package nsis; make deps installs it)"

setup=$work/setup.exe
makensis -V1 -NOCD -DBIN_DIR="$bin" -DAPP_ICON="$root/resources/art/app.ico" -DOUT_FILE="$setup" \
  "$root/installer/reverezaviv.nsi" || fail_now "makensis"
copy_test_prefix

REG='C:\windows\system32\reg.exe'
KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vemo Reverezaviv 2006'
drive_c=$WINEPREFIX/drive_c
install_dir="$drive_c/Program Files/Vemo Reverezaviv 2006"
menu_dir="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vemo Reverezaviv 2006"

# Runs a Windows program in the throwaway prefix and waits for every process it started (an NSIS
# uninstaller copies itself to a temporary folder and goes on from there).
run_win() {
  (cd "$work" && wine "$@") </dev/null >>"$work/wine.log" 2>&1
  local rc=$?
  wineserver -w </dev/null >/dev/null 2>&1
  return $rc
}
reg_value() {  # reg_value <name>: the data of a value of the entry, empty when there is none
  (cd "$work" && wine "$REG" query "$KEY" /v "$1") </dev/null 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
entry_exists() { (cd "$work" && wine "$REG" query "$KEY") </dev/null >/dev/null 2>&1; }

install_silently() {
  run_win "$setup" /S || fail_now "the installer exited with an error"
}
uninstall_silently() {
  local command
  command=$(reg_value UninstallString)
  [ -n "$command" ] || fail_now "the entry has no UninstallString"
  # The entry's command is a quoted program path; run it as written, with /S.
  local program=${command#\"}
  program=${program%%\"*}
  run_win "$program" /S || fail_now "the uninstaller exited with an error"
}

echo "== silent install"
install_silently
for f in Reverezaviv.exe Reverezaviv.com uninstaller.chm uninstall.exe; do
  check "installed $f" test -f "$install_dir/$f"
done
check "the installed program is the built one" cmp -s "$install_dir/Reverezaviv.exe" "$bin/Reverezaviv.exe"
check "Start menu shortcut to the program" test -f "$menu_dir/Vemo Reverezaviv 2006.lnk"
check "Start menu shortcut to the help" test -f "$menu_dir/Vemo Reverezaviv 2006 Help.lnk"
check "entry DisplayName" test "$(reg_value DisplayName)" = "Vemo Reverezaviv 2006"
check "entry DisplayIcon" test "$(reg_value DisplayIcon)" = 'C:\Program Files\Vemo Reverezaviv 2006\Reverezaviv.exe,0'
check "entry DisplayVersion" test "$(reg_value DisplayVersion)" = "1.0.0.412"
check "entry Publisher" test "$(reg_value Publisher)" = "Vemo Software"
check "entry HelpLink" test "$(reg_value HelpLink)" = 'C:\Program Files\Vemo Reverezaviv 2006\uninstaller.chm'
check "entry UninstallString" test "$(reg_value UninstallString)" = '"C:\Program Files\Vemo Reverezaviv 2006\uninstall.exe"'
size_kb=$(( $(reg_value EstimatedSize) ))
installed_kb=$(( ($(du -b --apparent-size -c "$install_dir"/* | tail -1 | cut -f1) + 1023) / 1024 ))
check "entry EstimatedSize ($size_kb KB) near the installed files ($installed_kb KB)" \
  test "$size_kb" -ge $((installed_kb - 4)) -a "$size_kb" -le $((installed_kb + 4))

echo "== the program lists itself"
listing=$(cd "$work" && wine "$bin/installed_entry_check.exe" "Vemo Reverezaviv 2006" </dev/null 2>/dev/null | tr -d '\r')
echo "   $listing"
check "listed" grep -q '^listed=1 ' <<<"$listing"
check "not suspicious" grep -q ' suspicious=0 ' <<<"$listing"
check "with its icon from the installed program" \
  grep -qF ' icon=C:\Program Files\Vemo Reverezaviv 2006\Reverezaviv.exe' <<<"$listing"
check "with a size" grep -qE ' size=[0-9.]+ (Bytes|KB|MB|GB) ' <<<"$listing"

echo "== silent uninstall through the entry's own command"
uninstall_silently
check "no installed folder left" not test -e "$install_dir"
check "no Start menu folder left" not test -e "$menu_dir"
check "no uninstall entry left" not entry_exists

echo "== a silent uninstall keeps the user's backups"
install_silently
mkdir -p "$install_dir/backups"
printf 'backup bytes' >"$install_dir/backups/backup0000.bak"
mkdir -p "$install_dir/backups/leftovers0000/files/0"
printf 'a moved settings file' >"$install_dir/backups/leftovers0000/files/0/settings.ini"
uninstall_silently
check "the backup is kept" test -f "$install_dir/backups/backup0000.bak"
check "the leftover set is kept" test -f "$install_dir/backups/leftovers0000/files/0/settings.ini"
check "the program is gone" not test -e "$install_dir/Reverezaviv.exe"
check "the console companion is gone" not test -e "$install_dir/Reverezaviv.com"
check "the uninstaller is gone" not test -e "$install_dir/uninstall.exe"
check "no uninstall entry left" not entry_exists

echo "== the uninstaller's removal of a leftover set takes the set's files and folders, nothing beside it"
# The helper the uninstaller removes leftover sets with, driven by a small uninstaller of its own (Wine
# makes no junctions, so its link branch is checked by reading, not here).
cat >"$work/remove_tree_check.nsi" <<NSI
!include "LogicLib.nsh"
!include "$root/installer/remove_tree.nsh"
Name "remove_tree_check"
OutFile "$work/remove_tree_check.exe"
RequestExecutionLevel user
SilentInstall silent
Section
  WriteUninstaller "\$EXEDIR\\remove_tree_uninstall.exe"
SectionEnd
Section "Uninstall"
  Push "C:\\remove_tree\\leftovers0000"
  Call un.RemoveTreeNoLinks
SectionEnd
NSI
makensis -V1 "$work/remove_tree_check.nsi" || fail_now "makensis (remove_tree_check)"
tree=$drive_c/remove_tree
mkdir -p "$tree/leftovers0000/files/0/deep/er" "$tree/beside"
printf 'x' >"$tree/leftovers0000/manifest.txt"
printf 'y' >"$tree/leftovers0000/files/0/deep/er/settings.ini"
printf 'z' >"$tree/beside/keep.txt"
cp "$work/remove_tree_check.exe" "$tree/"
(cd "$tree" && wine remove_tree_check.exe) </dev/null >>"$work/wine.log" 2>&1
wineserver -w </dev/null >/dev/null 2>&1
run_win 'C:\remove_tree\remove_tree_uninstall.exe' /S '_?=C:\remove_tree'
check "the set is gone, folders and all" not test -e "$tree/leftovers0000"
check "the folder beside it is untouched" test -f "$tree/beside/keep.txt"

[ $failures -eq 0 ] && echo "installer: all checks passed" || echo "installer: $failures check(s) failed"
exit $((failures != 0))
