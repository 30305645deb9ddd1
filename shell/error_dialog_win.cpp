#include "shell/error_dialog_win.h"

#include <windowsx.h>

#include <cstdarg>

#include "resources/resource.h"
#include "shell/app_globals_win.h"
#include "shell/shell_texts.h"
#include "shell/system_library_win.h"

std::string ErrorText;

namespace {

void Error_OnInitDialog(HWND dialog) { SetDlgItemTextA(dialog, IDC_ERROR_TEXT, ErrorText.c_str()); }

// The text box's own copy puts the whole text on the clipboard, all lines; the dialog stays open.
void Error_OnCopy(HWND dialog) {
  HWND text = GetDlgItem(dialog, IDC_ERROR_TEXT);
  SendMessageA(text, EM_SETSEL, 0, -1);
  SendMessageA(text, WM_COPY, 0, 0);
}

using HtmlHelpAProc = HWND(WINAPI*)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);
constexpr UINT kHhDisplayTopic = 0;  // HH_DISPLAY_TOPIC

// HTML Help is loaded on the first help request and stays loaded; a failed load is not retried.
HtmlHelpAProc HtmlHelpEntry() {
  static bool tried = false;
  static HtmlHelpAProc entry = nullptr;
  if (!tried) {
    tried = true;
    if (HMODULE module = System_LoadLibrary("hhctrl.ocx"))
      entry = reinterpret_cast<HtmlHelpAProc>(GetProcAddress(module, "HtmlHelpA"));
  }
  return entry;
}

}  // namespace

void GUI_Error(HWND parent, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ErrorText = FormatErrorTextV(format, args);
  va_end(args);
  DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_ERROR), parent, Error_DlgProc, 0);
}

INT_PTR CALLBACK Error_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Error_OnInitDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, lParam)) {
        case IDC_ERROR_COPY:
          Error_OnCopy(dialog);
          return TRUE;
        case IDCANCEL:  // "Close", also the Escape key
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

void GUI_HelpTopics() {
  char exePath[2048];
  const DWORD length = GetModuleFileNameA(nullptr, exePath, sizeof exePath);
  if (length == 0 || length >= sizeof exePath) return;
  const std::string helpFile = HelpFilePathFor(exePath);
  if (HtmlHelpAProc htmlHelp = HtmlHelpEntry()) htmlHelp(hWndMain, helpFile.c_str(), kHhDisplayTopic, 0);
}
