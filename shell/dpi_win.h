// The DPI the windows are laid out for. The manifest declares the program DPI-aware (per monitor where
// Windows can), so Windows does not scale it: every pixel size it sets is scaled by this DPI
// (shell/dpi_scale.h). It is the system's at start-up, the main window's own once that exists, and the
// new one after the window moves to a screen of another scale (WM_DPICHANGED, app/main_window_win.cpp).
// The DPI functions of newer Windows are looked up at run time: older systems go by the screen's.
#pragma once

#include <windows.h>

#include "shell/dpi_scale.h"

extern int nWindowDpi;

// The system's DPI (GetDpiForSystem where there is one, else the screen's vertical pixels per inch).
int Dpi_System();
// The window's DPI (GetDpiForWindow where there is one, else the system's).
int Dpi_ForWindow(HWND window);

// WM_DPICHANGED, which the headers of older Windows do not name: the new DPI in both words of wParam,
// the suggested window rectangle in lParam.
constexpr UINT kWmDpiChanged = 0x02E0;
