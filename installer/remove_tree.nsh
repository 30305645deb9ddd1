; un.RemoveTreeNoLinks: removes a folder with everything in it, without ever entering a junction or a
; symbolic link. RMDir /r walks into every folder it finds, links included, and would empty the folder
; a link points to; a leftover set may hold such a link, moved there as it was. A link found here is
; removed itself (RemoveDirectory for a folder link, DeleteFile for a file link), never what it points to.
;
;   Push "<folder>"
;   Call un.RemoveTreeNoLinks

!define /ifndef FILE_ATTRIBUTE_DIRECTORY 0x10
!define /ifndef FILE_ATTRIBUTE_REPARSE_POINT 0x400

Function un.RemoveTreeNoLinks
  Exch $R0  ; the folder
  Push $R1  ; find handle
  Push $R2  ; entry name
  Push $R3  ; its attributes
  Push $R4  ; one attribute bit
  ClearErrors
  FindFirst $R1 $R2 "$R0\*.*"
  ${Do}
    ${If} ${Errors}
    ${OrIf} $R2 == ""
      ${ExitDo}
    ${EndIf}
    ${If} $R2 != "."
    ${AndIf} $R2 != ".."
      System::Call 'kernel32::GetFileAttributes(t "$R0\$R2") i .R3'
      ${If} $R3 != -1
        IntOp $R4 $R3 & ${FILE_ATTRIBUTE_REPARSE_POINT}
        ${If} $R4 <> 0
          IntOp $R4 $R3 & ${FILE_ATTRIBUTE_DIRECTORY}
          ${If} $R4 <> 0
            System::Call 'kernel32::RemoveDirectory(t "$R0\$R2") i'
          ${Else}
            System::Call 'kernel32::DeleteFile(t "$R0\$R2") i'
          ${EndIf}
        ${Else}
          IntOp $R4 $R3 & ${FILE_ATTRIBUTE_DIRECTORY}
          ${If} $R4 <> 0
            Push "$R0\$R2"
            Call un.RemoveTreeNoLinks
          ${Else}
            SetFileAttributes "$R0\$R2" NORMAL
            Delete "$R0\$R2"
          ${EndIf}
        ${EndIf}
      ${EndIf}
    ${EndIf}
    ClearErrors
    FindNext $R1 $R2
  ${Loop}
  FindClose $R1
  RMDir "$R0"
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
