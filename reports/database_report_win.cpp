/*
 * Runs the database report command. A modal options dialog shows the separator and title choice
 * from two globals and stores them back only on OK. Then the save dialog asks for a name, and
 * DbRep_WriteToFile formats the whole table with those globals and writes it.
 */
#include "reports/database_report_win.h"

#include <windowsx.h>

#include <string>

#include "reports/database_report.h"
#include "reports/report_fields_win.h"
#include "reports/report_file_win.h"
#include "reports/web_report_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"

// These keep the user's choices from one run of the command to the next. Only DbRep_OnOk changes
// them.
char cFieldSeparator = '\t';
int bPrintFieldTitles = 0;

namespace {

struct SepChar {
  const char* name;
  char character;
};
constexpr SepChar SepChars[] = {{"Tab", '\t'}, {"Comma", ','}, {"Semicolon", ';'}};

}  // namespace

void DbRep_OnInitDialog(HWND dialog) {
  CheckDlgButton(dialog, IDC_PRINT_FIELD_TITLES, bPrintFieldTitles ? BST_CHECKED : BST_UNCHECKED);
  HWND list = GetDlgItem(dialog, IDC_FIELD_SEPARATOR);
  int current = 0;
  for (int i = 0; i < static_cast<int>(sizeof SepChars / sizeof SepChars[0]); ++i) {
    ComboBox_AddString(list, SepChars[i].name);
    // A separator missing from SepChars leaves the selection on Tab, index 0.
    if (SepChars[i].character == cFieldSeparator) current = i;
  }
  ComboBox_SetCurSel(list, current);
}

void DbRep_OnOk(HWND dialog) {
  bPrintFieldTitles = IsDlgButtonChecked(dialog, IDC_PRINT_FIELD_TITLES) == BST_CHECKED;
  const int pos = ComboBox_GetCurSel(GetDlgItem(dialog, IDC_FIELD_SEPARATOR));
  // With no selection, ComboBox_GetCurSel returns CB_ERR (-1), and the separator is left as it
  // was.
  if (pos >= 0 && pos < static_cast<int>(sizeof SepChars / sizeof SepChars[0]))
    cFieldSeparator = SepChars[pos].character;
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK DbRep_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      DbRep_OnInitDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, 0)) {
        case IDC_DB_CUSTOMIZE:
          GUI_CustomizeReport(dialog);
          return TRUE;
        case IDOK:
          DbRep_OnOk(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

int GUI_SaveDatabaseReport() {
  // Cancel ends the command with 0 before any file name is asked.
  if (DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_DATABASE_REPORT), hWndMain, DbRep_DlgProc, 0) !=
      IDOK)
    return 0;
  char fileName[kReportFileNameSize];
  if (!ReportFile_AskName(hWndMain, "Text Databases (*.txt)\0*.txt\0", "Save Database Report", "txt",
                          fileName))
    return 0;
  return DbRep_WriteToFile(fileName);
}

int DbRep_WriteToFile(const char* fileName) {
  std::string text = FormatDatabaseReport(CustRep_Table(), cFieldSeparator, bPrintFieldTitles != 0);
  // The mark goes in after conversion, so it is not converted itself, and only when
  // ReportFile_ToUtf8 returns nonzero.
  if (ReportFile_ToUtf8(&text)) text.insert(0, kUtf8ByteOrderMark);
  HANDLE file = ReportFile_Create(fileName);
  if (file == INVALID_HANDLE_VALUE) return 0;
  // The whole text goes through one "%s" write, so percent signs in it are not read as format. The
  // write's success reaches ReportFile_Close, which deletes the partial file when it failed.
  return ReportFile_Close(file, fileName, WebRep_WriteLine(file, "%s", text.c_str()) != 0);
}
