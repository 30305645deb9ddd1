#include "shell/dpi_win.h"

int nWindowDpi = kDefaultDpi;

namespace {

using DpiForWindowFn = UINT(WINAPI*)(HWND);
using DpiForSystemFn = UINT(WINAPI*)();

FARPROC User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  return user32 ? GetProcAddress(user32, name) : nullptr;
}

int Sane(UINT dpi) { return dpi >= 48 && dpi <= 1920 ? static_cast<int>(dpi) : 0; }

}  // namespace

int Dpi_System() {
  static const auto forSystem = reinterpret_cast<DpiForSystemFn>(User32Function("GetDpiForSystem"));
  if (forSystem) {
    if (const int dpi = Sane(forSystem())) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? Sane(static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY))) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi ? dpi : kDefaultDpi;
}

int Dpi_ForWindow(HWND window) {
  static const auto forWindow = reinterpret_cast<DpiForWindowFn>(User32Function("GetDpiForWindow"));
  if (forWindow && window) {
    if (const int dpi = Sane(forWindow(window))) return dpi;
  }
  return Dpi_System();
}
