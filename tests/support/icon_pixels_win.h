// The colour bits of an icon, for tests that tell icons apart by what they show.
#pragma once

#include <windows.h>

#include <vector>

// Empty when the icon's bitmaps can't be read. Icons from the same image list or the same file
// compare equal exactly when they show the same picture.
std::vector<unsigned char> IconPixels(HICON icon);
