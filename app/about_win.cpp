// The About box of command 815: the dialog resource names the product; OK or Escape closes it.
#include "app/about_win.h"

#include <windowsx.h>

#include "resources/resource.h"
#include "app/commands_win.h"
#include "app/main_window_win.h"
#include "shell/dpi_win.h"

namespace {

// The banner control and its pictures: the one the dialog loaded (the control's own, given back as
// the dialog ends) and the scaled copy shown instead, if any.
struct AboutBanner {
  HWND control = nullptr;
  HBITMAP original = nullptr;
  HBITMAP scaled = nullptr;
};

// The dialog's bitmap control (the resource gives it no id of its own).
HWND FindBannerControl(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[16] = "";
    GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
      return child;
  }
  return nullptr;
}

// Shows `picture` in the banner control. A control that kept a copy of the picture it showed (as
// version 6 does with a bitmap that has alpha) hands that copy back: it is freed here.
void ShowPicture(const AboutBanner& banner, HBITMAP picture) {
  auto previous = reinterpret_cast<HBITMAP>(
      SendMessageA(banner.control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
  if (previous && previous != banner.original && previous != banner.scaled && previous != picture)
    DeleteObject(previous);
}

BOOL About_OnInitDialog(HWND dialog, HWND, LPARAM lParam) {
  auto* banner = reinterpret_cast<AboutBanner*>(lParam);
  SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  if (banner && (banner->control = FindBannerControl(dialog))) {
    banner->original =
        reinterpret_cast<HBITMAP>(SendMessageA(banner->control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    About_ScaleBanner(dialog, Dpi_ForWindow(dialog));
  }
  return TRUE;
}

void About_OnDestroy(HWND dialog) {
  // The control gets its own picture back before it goes; the copy goes with the dialog.
  About_ScaleBanner(dialog, kDefaultDpi);
  SetWindowLongPtrA(dialog, DWLP_USER, 0);
}

INT_PTR CALLBACK About_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return About_OnInitDialog(dialog, reinterpret_cast<HWND>(wParam), lParam);
    case WM_DESTROY:
      About_OnDestroy(dialog);
      return FALSE;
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

void About_ScaleBanner(HWND dialog, int dpi) {
  auto* banner = reinterpret_cast<AboutBanner*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (!banner || !banner->control || !banner->original) return;
  HBITMAP copy = dpi != kDefaultDpi ? Dpi_ScaleBitmap(banner->original, dpi) : nullptr;
  ShowPicture(*banner, copy ? copy : banner->original);
  if (banner->scaled) DeleteObject(banner->scaled);
  banner->scaled = copy;
}

void GUI_About(HWND owner) {
  AboutBanner banner;
  DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_ABOUT), owner, About_DlgProc,
                  reinterpret_cast<LPARAM>(&banner));
}
