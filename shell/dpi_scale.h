// Sizes at the screen's DPI. The program's pixel sizes (the task pane's geometry, margins, icons,
// toolbar buttons) are designed for 96 DPI (100%) and scaled by the DPI of the window they appear in:
// 144 DPI (150%) makes 16 pixels 24. Platform-free, so layouts can be checked at any DPI.
#pragma once

constexpr int kDefaultDpi = 96;

// `pixels` designed at 96 DPI, at `dpi`, rounded half away from zero as the platform's MulDiv rounds.
// A DPI below 96 (or none) counts as 96: nothing is drawn smaller than designed.
constexpr int Dpi_Scale(int pixels, int dpi) {
  const long long d = dpi < kDefaultDpi ? kDefaultDpi : dpi;
  const long long p = pixels;
  return static_cast<int>(p >= 0 ? (p * d + kDefaultDpi / 2) / kDefaultDpi
                                 : -((-p * d + kDefaultDpi / 2) / kDefaultDpi));
}

// The icon sizes of a DPI: small 16, 20, 24, 32 and large 32, 40, 48, 64 at 100%, 125%, 150%, 200%.
constexpr int Dpi_SmallIconSize(int dpi) { return Dpi_Scale(16, dpi); }
constexpr int Dpi_LargeIconSize(int dpi) { return Dpi_Scale(32, dpi); }
