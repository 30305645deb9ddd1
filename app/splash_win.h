// The splash screen: bitmap 128 (424 x 222) in a borderless window centred on the screen while the
// user interface is built and the list read, kept up for at least a quarter of a second.
#pragma once

#include <windows.h>

extern HBITMAP bmpSplashImage;
extern HWND hWndSplash;
extern DWORD dwSplashShowTime;

constexpr int kSplashWidth = 424;
constexpr int kSplashHeight = 222;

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
