; The installer of Vemo Reverezaviv 2006, built by scripts/dist.sh with makensis.
;
; It puts the program, its console companion Reverezaviv.com (for scripts; PATH is left alone) and its
; help file in Program Files, adds Start menu shortcuts for the program and its help (for all users, as the
; program manages the whole machine), and registers the program's own uninstall entry, so
; the program lists itself. The uninstaller removes exactly what the installer put there; the backups
; folder beside the program holds the user's backups of removed entries and the leftover sets (files
; and settings moved off the disk), so each is removed only when the user says so (a silent uninstall
; keeps them).
;
; makensis -DBIN_DIR=<folder with Reverezaviv.exe, Reverezaviv.com and uninstaller.chm> -DOUT_FILE=<setup.exe> reverezaviv.nsi

!ifndef BIN_DIR
  !error "BIN_DIR must name the folder with the built program"
!endif
!ifndef OUT_FILE
  !error "OUT_FILE must name the installer to write"
!endif

!define PRODUCT_NAME "Vemo Reverezaviv 2006"
!define PRODUCT_PUBLISHER "Vemo Software"
!define PRODUCT_VERSION "1.0.0.412"
!define PRODUCT_EXE "Reverezaviv.exe"
; The console companion for scripts; the installer leaves PATH alone.
!define PRODUCT_CONSOLE "Reverezaviv.com"
!define PRODUCT_HELP "uninstaller.chm"
!define UNINSTALLER "uninstall.exe"
; The machine's uninstall key, in the same (32-bit) view the program reads.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_NAME}"
; The program's own settings, written per user.
!define SETTINGS_KEY "Software\Vemo Reverezaviv"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

Name "${PRODUCT_NAME}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES\${PRODUCT_NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; Writing the machine's uninstall key and Program Files needs administrator rights.
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; After the compressor: its function is code.
!include "${__FILEDIR__}\remove_tree.nsh"
BrandingText "${PRODUCT_NAME}"

VIProductVersion "${PRODUCT_VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT_NAME} Setup"
VIAddVersionKey "CompanyName" "${PRODUCT_PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT_NAME} Setup"
VIAddVersionKey "FileVersion" "${PRODUCT_VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2006 ${PRODUCT_PUBLISHER}"

!define MUI_ICON "${APP_ICON}"
!define MUI_UNICON "${APP_ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PRODUCT_EXE}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Program" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}\${PRODUCT_EXE}"
  File "${BIN_DIR}\${PRODUCT_CONSOLE}"
  File "${BIN_DIR}\${PRODUCT_HELP}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateDirectory "$SMPROGRAMS\${PRODUCT_NAME}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT_NAME}\${PRODUCT_NAME}.lnk" "$INSTDIR\${PRODUCT_EXE}" "" \
      "$INSTDIR\${PRODUCT_EXE}" 0
  CreateShortCut "$SMPROGRAMS\${PRODUCT_NAME}\${PRODUCT_NAME} Help.lnk" "$INSTDIR\${PRODUCT_HELP}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT_EXE},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT_PUBLISHER}"
  ; The help file is the program's help, offline: the task pane's help link opens it.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\${PRODUCT_HELP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT_NAME}\${PRODUCT_NAME}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT_NAME}\${PRODUCT_NAME} Help.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT_NAME}"

  Delete "$INSTDIR\${PRODUCT_EXE}"
  Delete "$INSTDIR\${PRODUCT_CONSOLE}"
  Delete "$INSTDIR\${PRODUCT_HELP}"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Backups of removed entries and leftover sets are the user's: each kind is asked about on its own,
  ; and a silent uninstall keeps both.
  ${If} ${FileExists} "$INSTDIR\backups\*.bak"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "Do you also want to remove the backups of removed uninstall entries in$\r$\n$INSTDIR\backups?" \
        /SD IDNO IDNO keep_backups
    Delete "$INSTDIR\backups\*.bak"
  keep_backups:
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\backups\leftovers*.*"
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 \
        "Do you also want to remove the leftover sets in$\r$\n$INSTDIR\backups?$\r$\n$\r$\nThey hold your files and settings that were moved there when leftovers of uninstalled programs were removed; without them those cannot be restored." \
        /SD IDNO IDNO keep_leftovers
    FindFirst $0 $1 "$INSTDIR\backups\leftovers*"
    leftover_sets:
      StrCmp $1 "" leftover_sets_done
      ; Never RMDir /r: a set may hold a link, and only the link goes, not what it points to.
      Push "$INSTDIR\backups\$1"
      Call un.RemoveTreeNoLinks
      FindNext $0 $1
      Goto leftover_sets
    leftover_sets_done:
    FindClose $0
  keep_leftovers:
  ${EndIf}
  RMDir "$INSTDIR\backups"
  ; Only when empty: kept backups keep their folder.
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}\1.0"
  DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}"
SectionEnd
