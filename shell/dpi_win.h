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

// The font the system gives list views (the icon title font) at `dpi`: SystemParametersInfoForDpi
// where there is one, else the system's icon title font scaled from the system's DPI. Null when no
// font can be made; the caller deletes it.
HFONT Dpi_IconTitleFont(int dpi);

// A copy of `bitmap` at `dpi`: its width and height scaled from 96 DPI (Dpi_Scale) and its pixels
// resampled smoothly (catalogue/image_resample.h), opaque. Null when the bitmap cannot be read or the
// copy made; the caller deletes it.
HBITMAP Dpi_ScaleBitmap(HBITMAP bitmap, int dpi);

// WM_DPICHANGED, which the headers of older Windows do not name: the new DPI in both words of wParam,
// the suggested window rectangle in lParam.
constexpr UINT kWmDpiChanged = 0x02E0;
