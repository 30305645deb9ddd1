// The splash screen: bitmap 128 (424 x 222) in a borderless window centred on the screen while the
// user interface is built and the list read, kept up for at least a quarter of a second. On a screen
// of another scale the window and the picture grow with the system's DPI (no window of the program
// exists yet to have a DPI of its own), the picture scaled smoothly.
#pragma once

#include <windows.h>

extern HBITMAP bmpSplashImage;
extern HWND hWndSplash;
extern DWORD dwSplashShowTime;

constexpr int kSplashWidth = 424;
constexpr int kSplashHeight = 222;

// Where the splash window stands on a screen of that size at `dpi`: the picture's size scaled from
// 96 DPI, centred.
RECT SplashScreen_Rect(int screenWidth, int screenHeight, int dpi);

int SplashScreen_Show();
void SplashScreen_Hide(int bNow);
LRESULT CALLBACK SplashScr_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The clock the minimum display time is measured and waited with: the tick count and a plain
// sleep unless a test puts its own in (null restores the real ones).
struct SplashClock {
  DWORD (*now)();
  void (*sleep)(DWORD milliseconds);
};
void SplashScreen_SetClock(const SplashClock* clock);
