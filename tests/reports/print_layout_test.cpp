#include "reports/print_layout.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// Letter paper as a 600 dpi printer reports it, in twips: 8.5 x 11 inches, quarter-inch offsets.
const PrintPage kPortrait = {12240, 15840, 360, 360};
const PrintPage kLandscape = {15840, 12240, 360, 360};

}  // namespace

TEST(PrintLayout, MarginsDependOnOrientationAndTheDevicesOffsets) {
  const struct {
    PrintPage page;
    bool landscape;
    int marginX, marginY;
  } cases[] = {
      {kPortrait, false, 640, 500},
      {kLandscape, true, 500, 640},
      {{12240, 15840, 700, 800}, false, 700, 800},  // larger offsets win
      {{15840, 12240, 520, 660}, true, 520, 660},
      {{12000, 12000, 0, 0}, false, 640, 500},  // square counts as portrait
  };
  for (const auto& c : cases) {
    const PrintLayout l = Print_ComputeLayout(c.page, 1000, 10);
    EXPECT_EQ(c.landscape, l.landscape);
    EXPECT_EQ(c.marginX, l.marginX);
    EXPECT_EQ(c.marginY, l.marginY);
    EXPECT_EQ(c.page.width - 2 * c.marginX, l.width);
    EXPECT_EQ(c.page.height - 2 * c.marginY, l.height);
    EXPECT_EQ(c.marginY + 480, l.listTop);
    EXPECT_EQ(l.height - 960, l.listHeight);
    EXPECT_EQ(c.marginY, l.TitleTop());
    EXPECT_EQ(c.marginY + l.height - 480, l.PageNumberTop());
  }
}

TEST(PrintLayout, ColumnsFitTheAverageNameWidth) {
  // Portrait W = 12240 - 2 * 640 = 10960; landscape W = 15840 - 2 * 500 = 14840.
  const struct {
    PrintPage page;
    int average;
    int columns;
    int columnWidth;
  } cases[] = {
      {kPortrait, 2000, 4, 2290},    // 10960 / 2600 = 4; a fifth would need 10000 + 2400
      {kPortrait, 1712, 5, 1712},    // 10960 / 2312 = 4, and 1712 * 5 + 600 * 4 = 10960 just fits
      {kPortrait, 5180, 2, 5180},    // the last column needs no gap after it
      {kPortrait, 10960, 1, 10960},  // exactly the page's width
      {kPortrait, 20000, 1, 10960},  // a name wider than the page: one column
      {kLandscape, 2000, 5, 2488},   // 14840 / 2600 = 5; a sixth would need 12000 + 3000
      {kLandscape, 1000, 9, 1115},   // (14840 - 8 * 600) / 9, rounded down
  };
  for (const auto& c : cases) {
    const PrintLayout l = Print_ComputeLayout(c.page, c.average, 25);
    EXPECT_EQ(c.columns, l.columns) << c.average;
    EXPECT_EQ(c.columnWidth, l.columnWidth) << c.average;
    EXPECT_EQ(l.marginX, l.ColumnLeft(1));
    EXPECT_EQ(l.marginX + (c.columns - 1) * (c.columnWidth + 600), l.ColumnLeft(c.columns));
    EXPECT_LE(l.ColumnLeft(c.columns) + l.columnWidth, l.marginX + l.width);
  }
}

TEST(PrintLayout, NoNamesGiveOneFullWidthColumnWithoutDividingByZero) {
  EXPECT_EQ(0, Print_AverageWidth(0, 0));
  const PrintLayout l = Print_ComputeLayout(kPortrait, Print_AverageWidth(0, 0), 0);
  EXPECT_EQ(1, l.columns);
  EXPECT_EQ(l.width, l.columnWidth);
}

TEST(PrintLayout, AverageWidthSumsPastTheRangeOfAnInt) {
  // 4096 names of 1,000,000 twips each.
  EXPECT_EQ(1000000, Print_AverageWidth(std::int64_t{4096} * 1000000, 4096));
  EXPECT_EQ(333, Print_AverageWidth(1000, 3));
}

TEST(PrintFlow, NamesMoveWholeToTheNextColumnThenTheNextPage) {
  PrintLayout l;
  l.columns = 2;
  l.listHeight = 1000;
  PrintFlow flow(l);
  using Step = PrintFlow::Step;
  const struct {
    int h;
    Step step;
    int page, column, top;
  } names[] = {
      {400, Step::kHere, 1, 1, 0},
      {400, Step::kHere, 1, 1, 440},       // after the first and its 40-twip gap
      {200, Step::kNextColumn, 1, 2, 0},   // 880 + 200 > 1000
      {1001, Step::kSkip, 1, 2, 240},      // taller than the list area: left out, nothing moves
      {760, Step::kHere, 1, 2, 240},       // 240 + 760 = 1000 exactly fits
      {1, Step::kNextPage, 2, 1, 0},       // the last column is full
      {1000, Step::kNextColumn, 2, 2, 0},  // as tall as the area: fits an empty column only
  };
  for (const auto& n : names) {
    EXPECT_EQ(n.step, flow.Place(n.h)) << n.h;
    EXPECT_EQ(n.page, flow.page()) << n.h;
    EXPECT_EQ(n.column, flow.column()) << n.h;
    EXPECT_EQ(n.top, flow.top()) << n.h;
    if (n.step != Step::kSkip) flow.Advance(n.h);
  }
}

namespace {

// 10 units a character; the bytes that continue a UTF-8 character add nothing.
int TenPerCharacter(std::string_view text) {
  int width = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) width += 10;
  return width;
}

}  // namespace

// Words wrap as the platform wraps them; a word wider than the column is cut at its edge, so every
// line of the drawn name stays inside its column.
TEST(PrintLayout, NamesBreakInsideTheirColumn) {
  const struct {
    const char* name;
    int width;
    const char* drawn;
  } cases[] = {
      {"Short name", 100, "Short name"},
      {"Alpha Beta Gamma", 100, "Alpha Beta\r\nGamma"},
      {"Microsoft.WindowsAppRuntime.Singleton", 100, "Microsoft.\r\nWindowsApp\r\nRuntime.Si\r\nngleton"},
      {"A Microsoft.WindowsAppRuntime", 100, "A\r\nMicrosoft.\r\nWindowsApp\r\nRuntime"},
      {"ABCDEFGHIJKLM NO PQRSTUVW", 100, "ABCDEFGHIJ\r\nKLM NO\r\nPQRSTUVW"},
      {"A  B", 100, "A  B"},
      {"Two\r\nLines", 100, "Two\r\nLines"},
      {"", 100, ""},
      {"ab", 5, "a\r\nb"},  // a character wider than the column stands alone
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 30,
       "\xC3\xA9\xC3\xA9\xC3\xA9\r\n\xC3\xA9"},  // never inside a UTF-8 character
  };
  for (const auto& c : cases) EXPECT_EQ(c.drawn, Print_BreakName(c.name, c.width, TenPerCharacter)) << c.name;
}
