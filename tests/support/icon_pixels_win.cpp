/*
 * Reads an icon's colour bitmap as device-dependent bytes, and a bitmap's pixels through GetDIBits
 * in the format Image_TopDownFormat gives.
 */
#include "tests/support/icon_pixels_win.h"

#include "catalogue/image_format_win.h"

std::vector<unsigned char> IconPixels(HICON icon) {
  ICONINFO info = {};
  std::vector<unsigned char> bits;
  // GetIconInfo hands back copies of the icon's bitmaps, which are deleted below. A monochrome
  // icon has no colour bitmap, so GetObjectA leaves bm zeroed and the result is empty.
  if (!icon || !GetIconInfo(icon, &info)) return bits;
  BITMAP bm = {};
  GetObjectA(info.hbmColor, sizeof bm, &bm);
  bits.resize(static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight);
  GetBitmapBits(info.hbmColor, static_cast<LONG>(bits.size()), bits.data());
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bits;
}

std::vector<std::uint32_t> BitmapPixels(HBITMAP bitmap, int* width, int* height) {
  BITMAP info = {};
  *width = *height = 0;
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return {};
  *width = info.bmWidth;
  *height = info.bmHeight;
  BITMAPINFO format = Image_TopDownFormat(info.bmWidth, info.bmHeight);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
  HDC screen = GetDC(nullptr);
  const int read =
      GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // A partial read clears everything rather than returning only some rows.
  if (read != info.bmHeight) pixels.clear();
  return pixels;
}
