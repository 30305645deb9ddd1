/*
 * Image_Resample maps ARGB pixels, with alpha in the top byte, from one width and height to
 * another. Shrinking averages each output pixel's covered source area, weighting colour by alpha
 * so that transparent pixels add coverage but no colour. Growing interpolates between neighbours
 * and keeps the edge pixels. Sizes that do not match the pixel count, or that are zero or
 * negative, give an empty result.
 */
#include "catalogue/image_resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Packs the four channels into one pixel, alpha in the top byte.
std::uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
unsigned Alpha(std::uint32_t p) { return p >> 24; }
unsigned Red(std::uint32_t p) { return (p >> 16) & 0xFF; }

}  // namespace

TEST(ImageResample, ShrinkingAveragesTheCoveredArea) {
  // 4 x 1: two opaque black, two opaque white pixels, halved.
  const std::vector<std::uint32_t> row = {Argb(255, 0, 0, 0), Argb(255, 0, 0, 0), Argb(255, 255, 255, 255),
                                          Argb(255, 255, 255, 255)};
  EXPECT_EQ((std::vector<std::uint32_t>{Argb(255, 0, 0, 0), Argb(255, 255, 255, 255)}),
            Image_Resample(row, 4, 1, 2, 1));
  // 3 to 2: the middle pixel is shared half and half.
  const std::vector<std::uint32_t> three = {Argb(255, 0, 0, 0), Argb(255, 90, 90, 90),
                                            Argb(255, 180, 180, 180)};
  const std::vector<std::uint32_t> two = Image_Resample(three, 3, 1, 2, 1);
  ASSERT_EQ(2u, two.size());
  EXPECT_EQ(30u, Red(two[0]));   // (2 * 0 + 1 * 90) / 3
  EXPECT_EQ(150u, Red(two[1]));  // (1 * 90 + 2 * 180) / 3
}

TEST(ImageResample, TransparentPixelsDoNotDarkenTheEdges) {
  // A red pixel beside a transparent black one: half as opaque, still fully red.
  const std::vector<std::uint32_t> pixels = {Argb(255, 255, 0, 0), Argb(0, 0, 0, 0)};
  const std::vector<std::uint32_t> one = Image_Resample(pixels, 2, 1, 1, 1);
  ASSERT_EQ(1u, one.size());
  // Alpha averages (255 + 0) / 2 = 127.5, which rounds to 128; red stays 255 because the
  // transparent pixel carries no colour weight.
  EXPECT_EQ(128u, Alpha(one[0]));
  EXPECT_EQ(255u, Red(one[0]));
  EXPECT_EQ(0u, Image_Resample({Argb(0, 9, 9, 9), Argb(0, 9, 9, 9)}, 2, 1, 1, 1)[0])
      << "nothing stays nothing";
}

TEST(ImageResample, GrowingInterpolatesAndKeepsTheEdgePixels) {
  const std::vector<std::uint32_t> two = {Argb(255, 0, 0, 0), Argb(255, 200, 200, 200)};
  const std::vector<std::uint32_t> four = Image_Resample(two, 2, 1, 4, 1);
  ASSERT_EQ(4u, four.size());
  EXPECT_EQ(0u, Red(four[0]));
  // The inner pixels lie a quarter and three quarters of the way between 0 and 200, giving 50 and
  // 150, while the ends keep the source values.
  EXPECT_EQ(50u, Red(four[1]));
  EXPECT_EQ(150u, Red(four[2]));
  EXPECT_EQ(200u, Red(four[3]));
  // 32 x 32 to 48 x 48 and back keeps a plain colour plain.
  const std::vector<std::uint32_t> plain(32 * 32, Argb(255, 10, 120, 230));
  const std::vector<std::uint32_t> big = Image_Resample(plain, 32, 32, 48, 48);
  ASSERT_EQ(48u * 48u, big.size());
  for (std::uint32_t p : big) ASSERT_EQ(Argb(255, 10, 120, 230), p);
  // Going up and back down reproduces the source exactly, so no rounding drift builds up.
  EXPECT_EQ(plain, Image_Resample(big, 48, 48, 32, 32));
}

TEST(ImageResample, RefusesSizesThatDoNotFit) {
  const std::vector<std::uint32_t> four(4, 0);
  // Four pixels cannot fill 3 x 2, a zero width is refused, and so are negative sizes; the same
  // size in and out returns the pixels unchanged.
  EXPECT_TRUE(Image_Resample(four, 3, 2, 2, 2).empty()) << "fewer pixels than 3 x 2";
  EXPECT_TRUE(Image_Resample(four, 2, 2, 0, 2).empty());
  EXPECT_TRUE(Image_Resample(four, -2, -2, 2, 2).empty());
  EXPECT_EQ(four, Image_Resample(four, 2, 2, 2, 2));
}
