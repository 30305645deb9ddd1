; A program for the tracing tests, installed with NSIS into a vendor folder that another program of the
; same vendor already uses. It installs files, a Start menu shortcut, its uninstall entry, a settings
; key of its own, a value in a key that exists already (a Run value) and changes a shared value.
; Its uninstaller, as many do, leaves things behind: its data folder with a file, its settings file,
; its settings key and the Run value.
; makensis -DOUT_FILE=<setup.exe> finch.nsi; the setup installs silently.
!ifndef OUT_FILE
  !error "makensis -DOUT_FILE=<setup.exe> finch.nsi"
!endif
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\FinchNotes"

Name "Finch Notes"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES\Finch Works\Finch Notes"
RequestExecutionLevel admin
SilentInstall silent
Unicode true

Section
  SetOutPath "$INSTDIR"
  FileOpen $0 "$INSTDIR\finch.exe" w
  FileWrite $0 "finch program"
  FileClose $0
  FileOpen $0 "$INSTDIR\settings.ini" w
  FileWrite $0 "[view]$\r$\nzoom=100$\r$\n"
  FileClose $0
  CreateDirectory "$INSTDIR\data"
  FileOpen $0 "$INSTDIR\data\template.txt" w
  FileWrite $0 "template"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninst.exe"
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\Finch Notes"
  CreateShortCut "$SMPROGRAMS\Finch Notes\Finch Notes.lnk" "$INSTDIR\finch.exe"
  WriteRegStr HKLM "${KEY}" "DisplayName" "Finch Notes"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninst.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninst.exe" /S'
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "Software\Finch Works\Finch Notes" "Version" "1.0"
  WriteRegDWORD HKCU "Software\Finch Works\Finch Notes" "Windows" 2
  WriteRegStr HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "FinchAgent" '"$INSTDIR\finch.exe" /agent'
  WriteRegStr HKCU "Software\Finch Works\Shared" "Theme" "green"
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\finch.exe"
  Delete "$INSTDIR\uninst.exe"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Finch Notes\Finch Notes.lnk"
  RMDir "$SMPROGRAMS\Finch Notes"
  DeleteRegKey HKLM "${KEY}"
SectionEnd
