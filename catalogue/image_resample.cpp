/*
 * Resizes 0xAARRGGBB pixels in two separable passes. Every source pixel is turned into
 * premultiplied floats, each row is resampled to the new width into an intermediate buffer, and
 * then each column of that buffer is resampled to the new height. Finally each result is turned
 * back into straight-alpha bytes. Taps builds one weight list per output position of an axis, and
 * that list is reused for every row or column.
 */
#include "catalogue/image_resample.h"

#include <algorithm>
#include <cmath>

namespace {

// A run of consecutive source pixels starting at `from`, with one weight per pixel.
struct Tap {
  int from;
  std::vector<float> weights;  // for the source pixels from, from + 1, ...
};

// For each new pixel along one axis, the source pixels it is made of and their weights (summing to 1).
std::vector<Tap> Taps(int size, int newSize) {
  std::vector<Tap> taps(static_cast<std::size_t>(newSize));
  const double scale = static_cast<double>(size) / newSize;
  for (int i = 0; i < newSize; ++i) {
    Tap& tap = taps[static_cast<std::size_t>(i)];
    // Shrinking 3 pixels to 2 gives scale 1.5. New pixel 1 covers [1.5, 3), so it takes source
    // pixels 1 and 2 with weights 0.5/1.5 = 1/3 and 1/1.5 = 2/3.
    if (newSize < size) {
      // The area the new pixel covers, [i * scale, (i + 1) * scale), with partly covered pixels at
      // both ends counted by how much of them it covers.
      const double begin = i * scale, end = (i + 1) * scale;
      tap.from = static_cast<int>(std::floor(begin));
      // Clamped so an `end` that rounding pushes past the source still reads no pixel beyond size
      // - 1.
      const int last = std::min(size - 1, static_cast<int>(std::ceil(end)) - 1);
      for (int s = tap.from; s <= last; ++s) {
        const double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
        tap.weights.push_back(static_cast<float>(covered / scale));
      }
    } else {
      // The nearest two pixels by the centres' distance; the edges hold their outermost pixel.
      const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, static_cast<double>(size - 1));
      tap.from = static_cast<int>(std::floor(centre));
      const float t = static_cast<float>(centre - tap.from);
      tap.weights.push_back(1.0f - t);
      // At the last source pixel there is no neighbour, so only one weight is stored; the clamp
      // makes t 0 there, and that weight is 1.
      if (tap.from + 1 < size) tap.weights.push_back(t);
    }
  }
  return taps;
}

struct Premultiplied {
  float a, r, g, b;
};

}  // namespace

std::vector<std::uint32_t> Image_Resample(const std::vector<std::uint32_t>& pixels, int width, int height,
                                          int newWidth, int newHeight) {
  // Words beyond width x height are ignored.
  if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};
  std::vector<Premultiplied> source(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < source.size(); ++i) {
    const std::uint32_t p = pixels[i];
    const float a = static_cast<float>(p >> 24) / 255.0f;
    // Alpha is scaled to 0..1 and each colour is multiplied by it, so a transparent pixel adds
    // nothing to any sum.
    source[i] = {a, a * ((p >> 16) & 0xFF), a * ((p >> 8) & 0xFF), a * (p & 0xFF)};
  }
  // Across first, then down.
  const std::vector<Tap> across = Taps(width, newWidth);
  std::vector<Premultiplied> wide(static_cast<std::size_t>(newWidth) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < newWidth; ++x) {
      const Tap& tap = across[static_cast<std::size_t>(x)];
      Premultiplied sum = {0, 0, 0, 0};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const Premultiplied& s = source[static_cast<std::size_t>(y) * width + tap.from + k];
        const float w = tap.weights[k];
        sum = {sum.a + w * s.a, sum.r + w * s.r, sum.g + w * s.g, sum.b + w * s.b};
      }
      wide[static_cast<std::size_t>(y) * newWidth + x] = sum;
    }
  }
  const std::vector<Tap> down = Taps(height, newHeight);
  std::vector<std::uint32_t> result(static_cast<std::size_t>(newWidth) * newHeight);
  // Rounds and clamps to 0..255, since float sums can stray just outside that range.
  const auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
  for (int y = 0; y < newHeight; ++y) {
    const Tap& tap = down[static_cast<std::size_t>(y)];
    for (int x = 0; x < newWidth; ++x) {
      Premultiplied sum = {0, 0, 0, 0};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const Premultiplied& s = wide[(static_cast<std::size_t>(tap.from) + k) * newWidth + x];
        const float w = tap.weights[k];
        sum = {sum.a + w * s.a, sum.r + w * s.r, sum.g + w * s.g, sum.b + w * s.b};
      }
      std::uint32_t pixel = 0;
      // A fully transparent result is the word 0. Otherwise dividing by the summed alpha turns the
      // colours back into straight values.
      if (sum.a > 0.0f) {
        pixel = (byte(sum.a * 255.0f) << 24) | (byte(sum.r / sum.a) << 16) | (byte(sum.g / sum.a) << 8) |
                byte(sum.b / sum.a);
      }
      result[static_cast<std::size_t>(y) * newWidth + x] = pixel;
    }
  }
  return result;
}
