// The one pixel layout the program reads and draws pictures in: 32-bit words, rows from the top, as
// GetDIBits, SetDIBits and CreateDIBSection take it (image_resample.h works on such words).
#pragma once

#include <windows.h>

inline BITMAPINFO Image_TopDownFormat(int width, int height) {
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top row first
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  return format;
}
