#include "reports/simple_report_win.h"

#include <commdlg.h>
#include <windowsx.h>

#include <string>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "reports/report_header_win.h"
#include "reports/simple_report.h"
#include "shell/main_window_win.h"

int bLongFormat = 0;

namespace {

constexpr int kSimpleReportDialog = 183;
constexpr int kShortFormatButton = 1067;
constexpr int kLongFormatButton = 1068;
constexpr DWORD kFileNameSize = 1024;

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

bool AskFileName(HWND parent, char* fileName) {
  fileName[0] = '\0';
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = parent;
  ofn.lpstrFilter = "Text File (*.txt)\0*.txt\0";
  ofn.lpstrFile = fileName;
  ofn.nMaxFile = kFileNameSize;
  ofn.lpstrTitle = "Save Simple Report";
  ofn.lpstrDefExt = "txt";
  ofn.Flags = OFN_OVERWRITEPROMPT;
  return GetSaveFileNameA(&ofn) != 0;
}

}  // namespace

INT_PTR CALLBACK SimpleReport_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CheckRadioButton(dialog, kShortFormatButton, kLongFormatButton,
                       bLongFormat ? kLongFormatButton : kShortFormatButton);
      return TRUE;
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, 0)) {
        case IDOK:
          bLongFormat = IsDlgButtonChecked(dialog, kLongFormatButton) == BST_CHECKED;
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
  if (DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(kSimpleReportDialog), parent, SimpleReport_DlgProc,
                      0) != IDOK)
    return 0;
  char fileName[kFileNameSize];
  if (!AskFileName(parent, fileName)) return 0;
  return WriteSimpleReport(fileName);
}

int WriteSimpleReport(const char* fileName) {
  // Formatted whole before the file is touched, so a line of any length is written in full.
  const std::string text = FormatSimpleReport(CurrentHeader(), ListedPrograms(), bLongFormat != 0);
  HANDLE file =
      CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                  written == text.size();
  CloseHandle(file);
  if (!ok) DeleteFileA(fileName);  // a cut report would pass for a complete one
  return ok ? 1 : 0;
}
