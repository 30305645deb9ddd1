; A small program for the removal tests, installed with NSIS. Its uninstaller behaves as every NSIS
; uninstaller does: it copies itself to a temporary folder, starts the copy and ends at once; the copy
; then takes a moment before it removes the program and its entry. A command that waited for the
; first process alone would find the entry still there.
; makensis -DOUT_FILE=<setup.exe> pipit.nsi; the setup installs silently.
!ifndef OUT_FILE
  !error "makensis -DOUT_FILE=<setup.exe> pipit.nsi"
!endif
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PipitPlayer"

Name "Pipit Player"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES\Pipit Player"
RequestExecutionLevel admin
SilentInstall silent
Unicode true

Section
  SetOutPath "$INSTDIR"
  FileOpen $0 "$INSTDIR\pipit.txt" w
  FileWrite $0 "pipit"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninst.exe"
  WriteRegStr HKLM "${KEY}" "DisplayName" "Pipit Player"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninst.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninst.exe" /S'
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
SectionEnd

Section "Uninstall"
  Sleep 2000
  Delete "$INSTDIR\pipit.txt"
  Delete "$INSTDIR\uninst.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${KEY}"
SectionEnd
