// The colour bits of an icon or a bitmap, for tests that tell pictures apart by what they show.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Empty when the icon's bitmaps can't be read. Icons from the same image list or the same file
// compare equal exactly when they show the same picture.
std::vector<unsigned char> IconPixels(HICON icon);

// A bitmap's pixels as 32-bit words 0x00RRGGBB, rows from the top, and its size; empty when it can't be
// read.
std::vector<std::uint32_t> BitmapPixels(HBITMAP bitmap, int* width, int* height);
