// Smooth scaling of 32-bit pictures with alpha (icons at another size than they were drawn, the task
// pane's caption band at another DPI). Pixels are 0xAARRGGBB words, row by row from the top, with
// straight (not premultiplied) alpha, as icons hold them. Shrinking averages the area each new pixel
// covers; growing interpolates between the nearest pixels. Colours are weighed by their alpha, so
// transparent pixels do not darken the edges.
#pragma once

#include <cstdint>
#include <vector>

// Empty when either size is not positive or `pixels` holds fewer than width x height words.
std::vector<std::uint32_t> Image_Resample(const std::vector<std::uint32_t>& pixels, int width, int height,
                                          int newWidth, int newHeight);
