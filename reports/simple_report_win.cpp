#include "reports/simple_report_win.h"

#include <windowsx.h>

#include <string>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "reports/report_file_win.h"
#include "reports/report_header_win.h"
#include "reports/simple_report.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"

int bLongFormat = 0;

namespace {

SimpleReportHeader CurrentHeader() {
  // The providers share one buffer: each result is copied before the next call.
  SimpleReportHeader header;
  header.computerName = STR_GetComputerNameString();
  header.userName = STR_GetUserNameString();
  header.date = STR_GetTimeString();
  return header;
}

std::vector<SimpleReportProgram> ListedPrograms() {
  std::vector<SimpleReportProgram> programs;
  for (int i = 0; i < nNumApps; ++i) {
    const UninstallItem* item = UninstallList_GetSortedItem(i);
    programs.push_back({item->tcsDisplayName, item->tcsUninstallString, item->bSuspicious != 0});
  }
  return programs;
}

}  // namespace

INT_PTR CALLBACK SimpleReport_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CheckRadioButton(dialog, IDC_SHORT_FORMAT, IDC_LONG_FORMAT,
                       bLongFormat ? IDC_LONG_FORMAT : IDC_SHORT_FORMAT);
      return TRUE;
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, 0)) {
        case IDOK:
          bLongFormat = IsDlgButtonChecked(dialog, IDC_LONG_FORMAT) == BST_CHECKED;
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

int SimpleReport(HWND parent) {
  if (DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_SIMPLE_REPORT), parent, SimpleReport_DlgProc,
                      0) != IDOK)
    return 0;
  char fileName[kReportFileNameSize];
  if (!ReportFile_AskName(parent, "Text File (*.txt)\0*.txt\0", "Save Simple Report", "txt", fileName))
    return 0;
  return WriteSimpleReport(fileName);
}

int WriteSimpleReport(const char* fileName) {
  // Formatted whole before the file is touched, so a line of any length is written in full.
  std::string text = FormatSimpleReport(CurrentHeader(), ListedPrograms(), bLongFormat != 0);
  ReportFile_ToUtf8(&text);  // UTF-8 without a byte order mark: plain text files are read as such
  HANDLE file = ReportFile_Create(fileName);
  if (file == INVALID_HANDLE_VALUE) return 0;
  // A cut report would pass for a complete one: a failed write deletes the file.
  return ReportFile_Close(file, fileName, ReportFile_Write(file, text.data(), text.size()) != 0);
}
