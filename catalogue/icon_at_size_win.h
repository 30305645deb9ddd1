// Icons at the size the screen's DPI asks for, rather than the one size ExtractIcon and LoadIcon give:
// the image of that size when the icon holds one, else the nearest larger image scaled down (or, with
// nothing larger, the largest scaled up), smoothly (icon_directory.h has the rule, image_resample.h the
// scaling). Images come out with a mask fit for the 24-bit image lists: a pixel is either drawn or
// not.
#pragma once

#include <windows.h>

// The icon of `file` that ExtractIcon's `index` names (an .ico file holds one: index 0; executables and
// libraries count their icon groups, named ones first, then numbered ones), at size x size. Null when
// there is no such icon. The caller destroys it.
HICON IconAtSize_FromFile(const char* file, int index, int size);
// Icon group `groupId` of a loaded module (the program's own icons), at size x size.
HICON IconAtSize_FromResource(HMODULE module, int groupId, int size);
// A copy of `icon` scaled to size x size; null when its pixels cannot be read. `icon` stays the caller's.
HICON IconAtSize_Scale(HICON icon, int size);
