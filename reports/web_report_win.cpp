/*
 * Runs the web report command. WebRepDlgProc lets the user edit the header and stores it in
 * HeaderText on OK; GUI_SaveWebReport then asks for a file name and calls WebRep_WriteFile. The
 * page goes into one report file in three pieces (the top, the style sheet resource and the body),
 * and ReportFile_Close keeps it only when all three were written. The default header's parts are
 * read here into local buffers with their own placeholders, apart from the shared StringBuffer.
 */
#include "reports/web_report_win.h"

#include <windowsx.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"
#include "reports/report_fields_win.h"
#include "reports/report_file_win.h"
#include "reports/web_report.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"

char HeaderText[kHeaderTextSize];

namespace {

// The three parts of the default header, each with its placeholder when it cannot be read.
std::string ComputerName() {
  // Room for 15 characters, the longest name a computer has; a longer one fails and shows the
  // placeholder. Read wide: a name of 15 Cyrillic letters takes 30 bytes in this program's text.
  wchar_t name[16];
  DWORD size = sizeof name / sizeof name[0];
  std::string text;
  // A failure of either the read or the conversion gives the placeholder.
  return GetComputerNameW(name, &size) && Text_FromWide(std::wstring_view(name, size), CP_ACP, &text)
             ? text
             : "<ComputerName>";
}

std::string UserName() {
  char name[256];
  DWORD size = sizeof name;
  // size counts the terminating NUL, so a name of more than 255 characters fails and shows the
  // placeholder.
  return GetUserNameA(name, &size) ? name : "<UserName>";
}

std::string Today() {
  char date[256];
  SYSTEMTIME now;
  GetLocalTime(&now);
  return GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &now, nullptr, date, sizeof date) ? date
                                                                                              : "<Time>";
}

}  // namespace

std::string WebRep_DefaultHeaderText() { return WebReportDefaultHeader(ComputerName(), UserName(), Today()); }

void WebRep_DefaultHeader(HWND dialog) {
  SetDlgItemTextA(dialog, IDC_HEADER_TEXT, WebRep_DefaultHeaderText().c_str());
}

void WebRep_ClearHeader(HWND dialog) {
  HWND edit = GetDlgItem(dialog, IDC_HEADER_TEXT);
  Edit_SetSel(edit, 0, -1);
  // FALSE keeps this replacement out of the edit control's undo.
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
}

INT_PTR CALLBACK WebRepDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // Emptied at every opening, so after a cancel HeaderText is empty; only OK fills it again
      // from the edit box, which starts with the default header.
      HeaderText[0] = '\0';
      WebRep_DefaultHeader(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, 0)) {
        case IDC_WEB_CUSTOMIZE:
          GUI_CustomizeReport(dialog);
          return TRUE;
        case IDC_HEADER_DEFAULT:
          WebRep_DefaultHeader(dialog);
          return TRUE;
        case IDC_HEADER_CLEAR:
          WebRep_ClearHeader(dialog);
          return TRUE;
        case IDOK:
          // At most kHeaderTextSize - 1 characters are kept, and a longer header is cut.
          GetDlgItemTextA(dialog, IDC_HEADER_TEXT, HeaderText, kHeaderTextSize);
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

int GUI_SaveWebReport() {
  if (DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_WEB_REPORT), hWndMain, WebRepDlgProc, 0) != IDOK)
    return 0;
  char fileName[kReportFileNameSize];
  if (!ReportFile_AskName(hWndMain, "Web Pages (*.html or *.htm)\0*.htm;*.html\0", "Save Web Report", "htm",
                          fileName))
    return 0;
  return WebRep_WriteFile(fileName);
}

int WebRep_WriteLine(void* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The first call, with a null buffer, only measures: it returns the length without the NUL, or a
  // negative value on a format error, which leaves ok at 0. The copy exists because each vsnprintf
  // call uses up its va_list.
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  int ok = 0;
  if (length >= 0) {
    // One more byte for the NUL that vsnprintf always writes, but only length bytes go to the
    // file.
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, again);
    ok = ReportFile_Write(file, line.data(), static_cast<std::size_t>(length));
  }
  va_end(again);
  return ok;
}

int WebRep_WriteResource(void* file, const char* type, const char* name) {
  HRSRC found = FindResourceA(global_hInstance, name, type);
  if (!found) return 0;
  HGLOBAL loaded = LoadResource(global_hInstance, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return 0;
  // The resource's bytes are written exactly as stored, with no conversion.
  return ReportFile_Write(file, bytes, SizeofResource(global_hInstance, found));
}

int WebRep_WriteFile(const char* fileName) {
  // The body is converted first because whether it needed UTF-8 decides the charset line in the
  // top. Both the top and the style sheet go out unconverted.
  std::string body = WebReportBody(HeaderText, CustRep_Table());
  const std::string top = WebReportTop(ReportFile_ToUtf8(&body));
  // Everything is formatted before the file is created, so only the writes below can fail with a
  // file open.
  HANDLE file = ReportFile_Create(fileName);
  if (file == INVALID_HANDLE_VALUE) return 0;
  // && stops at the first failed piece, and a false ok makes ReportFile_Close drop the new page
  // and keep the old target. The texts pass through "%s", so a percent sign in them is copied, not
  // read as a format.
  const bool ok = WebRep_WriteLine(file, "%s", top.c_str()) &&
                  WebRep_WriteResource(file, "Styles", MAKEINTRESOURCEA(IDR_WEB_REPORT_STYLES)) &&
                  WebRep_WriteLine(file, "%s", body.c_str());
  return ReportFile_Close(file, fileName, ok);
}
