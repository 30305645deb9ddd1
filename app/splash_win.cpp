/*
 * Shows a splash bitmap in a popup window centred on the screen, and hides it no sooner than the
 * minimum time. SplashScreen_Show registers the class, creates and paints the window at once, and
 * records the show time. SplashScreen_Hide waits out the rest of the minimum through the
 * replaceable clock, unless bNow is set, then destroys the window and unregisters the class. The
 * window procedure loads and scales the bitmap on WM_CREATE, draws it on WM_PAINT and deletes it
 * on WM_DESTROY. All of this shares the three globals.
 */
#include "app/splash_win.h"

#include <windowsx.h>

#include "resources/resource.h"
#include "app/main_window_win.h"
#include "app/splash_timing.h"
#include "shell/dpi_win.h"

HBITMAP bmpSplashImage;
HWND hWndSplash;
DWORD dwSplashShowTime;

namespace {

constexpr const char* kSplashClass = "SplashScreen";

DWORD RealNow() { return GetTickCount(); }
void RealSleep(DWORD milliseconds) { Sleep(milliseconds); }
SplashClock clock = {RealNow, RealSleep};

BOOL SplashScr_OnCreate(HWND window, LPCREATESTRUCTA) {
  // The window is as large as the picture: scaled to the DPI, or as designed when no copy can be made.
  int dpi = Dpi_System();
  bmpSplashImage = static_cast<HBITMAP>(
      LoadImageA(global_hInstance, MAKEINTRESOURCEA(IDB_SPLASH), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  // When the scaled copy cannot be made, the dpi falls back to the default so the window matches
  // the unscaled bitmap.
  if (bmpSplashImage && dpi != kDefaultDpi) {
    if (HBITMAP scaled = Dpi_ScaleBitmap(bmpSplashImage, dpi)) {
      DeleteObject(bmpSplashImage);
      bmpSplashImage = scaled;
    } else {
      dpi = kDefaultDpi;
    }
  }
  HDC screen = GetDC(nullptr);
  const int width = GetDeviceCaps(screen, HORZRES);
  const int height = GetDeviceCaps(screen, VERTRES);
  ReleaseDC(nullptr, screen);
  // The size comes from the screen device context, so the window is centred on the primary
  // screen's resolution.
  const RECT place = SplashScreen_Rect(width, height, dpi);
  SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
               SWP_NOZORDER);
  return TRUE;
}

void SplashScr_OnPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  BITMAP size = {};
  // Without a bitmap, the window only gets its default background.
  if (bmpSplashImage && GetObjectA(bmpSplashImage, sizeof size, &size)) {
    HDC picture = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(picture, bmpSplashImage);
    BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, picture, 0, 0, SRCCOPY);
    SelectObject(picture, old);
    DeleteDC(picture);
  }
  EndPaint(window, &paint);
}

void SplashScr_OnDestroy(HWND) {
  if (bmpSplashImage) DeleteObject(bmpSplashImage);
  bmpSplashImage = nullptr;
}

}  // namespace

RECT SplashScreen_Rect(int screenWidth, int screenHeight, int dpi) {
  const int width = Dpi_Scale(kSplashWidth, dpi), height = Dpi_Scale(kSplashHeight, dpi);
  // At 96 DPI on a 1920 x 1080 screen, the size is 424 x 222 and the top-left corner is (748,
  // 429).
  const int left = (screenWidth - width) / 2, top = (screenHeight - height) / 2;
  return {left, top, left + width, top + height};
}

void SplashScreen_SetClock(const SplashClock* replacement) {
  // A null replacement restores GetTickCount and Sleep.
  clock = replacement ? *replacement : SplashClock{RealNow, RealSleep};
}

LRESULT CALLBACK SplashScr_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    HANDLE_MSG(window, WM_CREATE, SplashScr_OnCreate);
    HANDLE_MSG(window, WM_PAINT, SplashScr_OnPaint);
    HANDLE_MSG(window, WM_DESTROY, SplashScr_OnDestroy);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int SplashScreen_Show() {
  WNDCLASSA splashClass = {};
  splashClass.lpfnWndProc = SplashScr_Proc;
  splashClass.hInstance = global_hInstance;
  splashClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32514));  // IDC_WAIT
  splashClass.lpszClassName = kSplashClass;
  // If registration fails, nothing is shown and no show time is recorded.
  if (!RegisterClassA(&splashClass)) return 0;
  hWndSplash = CreateWindowExA(0, kSplashClass, nullptr, WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr, nullptr,
                               global_hInstance, nullptr);
  if (hWndSplash) {
    ShowWindow(hWndSplash, SW_SHOW);
    UpdateWindow(hWndSplash);  // painted now: the message loop does not run yet
  }
  // The show time is recorded even when the window could not be created, so Hide still waits out
  // the minimum.
  dwSplashShowTime = clock.now();
  return 1;
}

void SplashScreen_Hide(int bNow) {
  if (!bNow) {
    const DWORD wait = SplashRemainingWait(dwSplashShowTime, clock.now());
    if (wait) clock.sleep(wait);
  }
  // IsWindow guards against a window that is already gone. The class is unregistered only here,
  // together with the window.
  if (hWndSplash && IsWindow(hWndSplash)) {
    DestroyWindow(hWndSplash);
    UnregisterClassA(kSplashClass, global_hInstance);
  }
  // Cleared in every case, so a second Hide finds no window.
  hWndSplash = nullptr;
}
