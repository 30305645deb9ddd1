/*
 * Checks Dpi_Scale on a table of sizes and DPIs, and the small and large icon sizes derived from a
 * DPI.
 */
#include "shell/dpi_scale.h"

#include <gtest/gtest.h>

TEST(DpiScale, ScalesLikeMulDivAndNeverBelowTheDesign) {
  const struct {
    int pixels, dpi, scaled;
  } cases[] = {
      {210, 96, 210}, {210, 144, 315}, {210, 192, 420}, {210, 120, 263}, {24, 144, 36},
      {5, 144, 8},    {3, 120, 4},     {1, 144, 2},     {0, 192, 0},     {-11, 144, -17},
      {-3, 120, -4},  {210, 72, 210},  {210, 0, 210},   {16, 168, 28},
  };
  // 210 at 120 DPI is 210 * 120 / 96 = 262.5, expected as 263, and -11 at 144 gives -16.5,
  // expected as -17; DPIs below 96, even 0, keep the design size.
  for (const auto& c : cases) EXPECT_EQ(c.scaled, Dpi_Scale(c.pixels, c.dpi)) << c.pixels << " at " << c.dpi;
}

TEST(DpiScale, IconSizesOfTheUsualScales) {
  const struct {
    int dpi, small, large;
  } cases[] = {{96, 16, 32}, {120, 20, 40}, {144, 24, 48}, {192, 32, 64}, {72, 16, 32}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.small, Dpi_SmallIconSize(c.dpi)) << c.dpi;
    EXPECT_EQ(c.large, Dpi_LargeIconSize(c.dpi)) << c.dpi;
  }
}
