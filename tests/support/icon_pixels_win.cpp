#include "tests/support/icon_pixels_win.h"

std::vector<unsigned char> IconPixels(HICON icon) {
  ICONINFO info = {};
  std::vector<unsigned char> bits;
  if (!icon || !GetIconInfo(icon, &info)) return bits;
  BITMAP bm = {};
  GetObjectA(info.hbmColor, sizeof bm, &bm);
  bits.resize(static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight);
  GetBitmapBits(info.hbmColor, static_cast<LONG>(bits.size()), bits.data());
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bits;
}
