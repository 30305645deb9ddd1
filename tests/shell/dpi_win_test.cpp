// The DPI helpers that make GDI objects for a DPI: the list view's font and smoothly scaled bitmaps.
#include "shell/dpi_win.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "catalogue/image_format_win.h"
#include "tests/support/icon_pixels_win.h"

namespace {

// A bitmap of the pixels (0x00RRGGBB, rows from the top), as a resource bitmap is: device-dependent.
HBITMAP MakeBitmap(const std::vector<std::uint32_t>& pixels, int width, int height) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const BITMAPINFO format = Image_TopDownFormat(width, height);
  SetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

int Green(std::uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }

LOGFONTW FontInfo(HFONT font) {
  LOGFONTW info = {};
  GetObjectW(font, sizeof info, &info);
  return info;
}

}  // namespace

TEST(DpiScaleBitmap, GrowsByTheDpiWithSmoothSteps) {
  // Black and white halves, four pixels each: at 200% the edge between them gets the greys between.
  std::vector<std::uint32_t> halves;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) halves.push_back(x < 4 ? 0x000000u : 0xFFFFFFu);
  HBITMAP bitmap = MakeBitmap(halves, 8, 2);
  ASSERT_NE(nullptr, bitmap);
  const struct { int dpi, width, height; } cases[] = {{96, 8, 2}, {120, 10, 3}, {144, 12, 3}, {192, 16, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    HBITMAP scaled = Dpi_ScaleBitmap(bitmap, c.dpi);
    ASSERT_NE(nullptr, scaled);
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = BitmapPixels(scaled, &width, &height);
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* row = &pixels[static_cast<std::size_t>(y) * width];
      EXPECT_EQ(0x000000u, row[0] & 0xFFFFFFu);
      EXPECT_EQ(0xFFFFFFu, row[width - 1] & 0xFFFFFFu);
      for (int x = 1; x < width; ++x)
        EXPECT_LE(Green(row[x - 1]), Green(row[x])) << "left to right, dark to light";
      if (c.dpi > 96) {
        const int mid = Green(row[width / 2 - 1]);
        EXPECT_TRUE(mid > 0 && mid < 255) << "a grey at the edge, not a hard step: " << mid;
      }
    }
    DeleteObject(scaled);
  }
  DeleteObject(bitmap);
  EXPECT_EQ(nullptr, Dpi_ScaleBitmap(nullptr, 144));
}

TEST(DpiIconTitleFont, IsTheSystemsListFontAtTheDpi) {
  LOGFONTW system = {};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof system, &system, 0));
  for (int dpi : {96, 144, 192}) {
    SCOPED_TRACE(dpi);
    HFONT font = Dpi_IconTitleFont(dpi);
    ASSERT_NE(nullptr, font);
    const LOGFONTW info = FontInfo(font);
    EXPECT_STREQ(system.lfFaceName, info.lfFaceName);
    EXPECT_EQ(system.lfWeight, info.lfWeight);
    // Scaled from the system's DPI; the system's own table for a DPI may round the other way.
    EXPECT_LE(std::abs(MulDiv(system.lfHeight, dpi, Dpi_System()) - info.lfHeight), 1)
        << system.lfHeight << " at " << Dpi_System() << " DPI, " << info.lfHeight << " at " << dpi;
    if (dpi == Dpi_System()) {
      EXPECT_EQ(system.lfHeight, info.lfHeight);
    }
    DeleteObject(font);
  }
}
