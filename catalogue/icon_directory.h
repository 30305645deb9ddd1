// The directory of an icon: which images (sizes, colour depths) it holds and where each one is. Two
// layouts, little-endian, both beginning with a 6-byte header (reserved 0, type 1 for icons, image count):
//
//   .ico file      16-byte entries: width, height (0 stands for 256), colour count, reserved,
//                  planes (2), bit count (2), image bytes (4), offset of the image in the file (4)
//   RT_GROUP_ICON  14-byte entries: the same up to the image bytes, then the id (2) of the
//                  RT_ICON resource that holds the image
//
// And the rule for drawing an icon at a size it may not hold: the image of that size; else the nearest
// larger one, scaled down; else (nothing larger) the largest, scaled up. Platform-free: the Windows
// side reads the bytes (icon_at_size_win.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct IconImageEntry {
  int width = 0;
  int height = 0;
  int bitCount = 0;         // 0 when the directory does not say
  std::uint32_t bytes = 0;  // the image's size in bytes
  std::uint32_t where = 0;  // .ico: offset in the file; group: the RT_ICON resource id
};

// False when the bytes are no icon directory (wrong header, no image, entries cut off) or, for a file,
// when an image does not lie wholly inside the file's `length` bytes.
bool IconDirectory_ParseFile(const unsigned char* data, std::size_t length,
                             std::vector<IconImageEntry>* entries);
bool IconDirectory_ParseGroup(const unsigned char* data, std::size_t length,
                              std::vector<IconImageEntry>* entries);

// The index of the entry to draw at `wanted` pixels by the rule above (by width; among images of one
// size the deepest colour); -1 when there are none.
int IconDirectory_Choose(const std::vector<IconImageEntry>& entries, int wanted);
