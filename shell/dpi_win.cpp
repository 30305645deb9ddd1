/*
 * Finds the DPI of the system and of a window and makes DPI-sized resources from it: the list font
 * and scaled copies of bitmaps. The newer user32 functions are each looked up once by name and
 * used when present. Every value they return passes a range check. A missing function or an
 * out-of-range value falls back to the older screen query, and in the end to 96 DPI.
 */
#include "shell/dpi_win.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "catalogue/image_format_win.h"
#include "catalogue/image_resample.h"

// Holds 96 until it is assigned; nothing in this file assigns it.
int nWindowDpi = kDefaultDpi;

namespace {

using DpiForWindowFn = UINT(WINAPI*)(HWND);
using DpiForSystemFn = UINT(WINAPI*)();

FARPROC User32Function(const char* name) {
  // GetModuleHandleA does not load the module; a null result here, or a missing export, makes the
  // caller take its fallback.
  HMODULE user32 = GetModuleHandleA("user32.dll");
  return user32 ? GetProcAddress(user32, name) : nullptr;
}

// A DPI from 48 to 1920 passes. Anything else, including a zero from a failed call, becomes 0,
// which the callers read as "ask the next source".
int Sane(UINT dpi) { return dpi >= 48 && dpi <= 1920 ? static_cast<int>(dpi) : 0; }

}  // namespace

int Dpi_System() {
  // The static is set on the first call only, so the lookup by name happens once per run.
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

HFONT Dpi_IconTitleFont(int dpi) {
  using ParametersForDpiFn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
  static const auto forDpi =
      reinterpret_cast<ParametersForDpiFn>(User32Function("SystemParametersInfoForDpi"));
  LOGFONTW font = {};
  if (!forDpi || !forDpi(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0, static_cast<UINT>(dpi))) {
    font = {};
    if (!SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0)) return nullptr;
    // Without the per-DPI call the font is sized for the system DPI, and MulDiv rescales its
    // height: -12 at 96 DPI becomes -18 at 144.
    font.lfHeight = MulDiv(font.lfHeight, dpi, Dpi_System());
  }
  return CreateFontIndirectW(&font);
}

HBITMAP Dpi_ScaleBitmap(HBITMAP bitmap, int dpi) {
  BITMAP info = {};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
    return nullptr;
  const int width = info.bmWidth, height = info.bmHeight;
  BITMAPINFO format = Image_TopDownFormat(width, height);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  HDC screen = GetDC(nullptr);
  HBITMAP scaled = nullptr;
  if (screen && GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format,
                          DIB_RGB_COLORS) == height) {
    for (std::uint32_t& p : pixels) p |= 0xFF000000u;  // a bitmap is opaque
    // Each side is scaled on its own: a 16 by 12 bitmap at 144 DPI becomes 24 by 18.
    const int newWidth = Dpi_Scale(width, dpi), newHeight = Dpi_Scale(height, dpi);
    const std::vector<std::uint32_t> resampled = Image_Resample(pixels, width, height, newWidth, newHeight);
    format = Image_TopDownFormat(newWidth, newHeight);
    void* bits = nullptr;
    if (!resampled.empty()) scaled = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (scaled && bits) {
      // Stored as a plain bitmap: the fourth byte unused. A copy with alpha would be drawn blended,
      // and a bitmap control would keep a copy of it.
      std::transform(resampled.begin(), resampled.end(), static_cast<std::uint32_t*>(bits),
                     [](std::uint32_t p) { return p & 0x00FFFFFFu; });
    } else if (scaled) {
      // A section without bits cannot be filled, so it is freed rather than returned blank.
      DeleteObject(scaled);
      scaled = nullptr;
    }
  }
  if (screen) ReleaseDC(nullptr, screen);
  return scaled;
}
