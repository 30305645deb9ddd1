// The About box of command 815: the dialog resource names the product; OK or Escape closes it.
#include <windowsx.h>

#include "resources/resource.h"
#include "app/commands_win.h"
#include "app/main_window_win.h"

namespace {

INT_PTR CALLBACK About_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, lParam)) {
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, GET_WM_COMMAND_ID(wParam, lParam));
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

void GUI_About(HWND owner) {
  DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_ABOUT), owner, About_DlgProc, 0);
}
