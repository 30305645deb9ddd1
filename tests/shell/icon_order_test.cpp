/*
 * Tests IconOrder_NearestFirst and IconOrder_Judge. IconOrder_NearestFirst takes item rectangles,
 * a view rectangle and an anchor id, and returns the ids of the items that show in the view,
 * nearest the anchor first. IconOrder_Judge decides what to do with an extracted icon. It weighs
 * whether the item is still listed, the sizes now against the sizes asked for, and the current
 * load epoch against the one the icon was asked in.
 */
#include "shell/icon_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows 20 high, stacked from y = 0 (a details view), ids 100, 101, ...
std::vector<IconRowPlace> Column(int count, int width = 200) {
  std::vector<IconRowPlace> rows;
  for (int i = 0; i < count; ++i) rows.push_back({100 + i, {0, i * 20, width, i * 20 + 20}});
  return rows;
}

}  // namespace

TEST(IconOrder, RowsInViewGoNearestTheAnchorFirst) {
  const IconArea view = {0, 40, 200, 140};  // rows 2 to 6 show
  struct Case {
    const char* what;
    int anchor;
    std::vector<int> order;
  } cases[] = {
      {"focus in view: outward from it, the upper of two as near", 104, {104, 103, 105, 102, 106}},
      {"focus at the top of the view", 102, {102, 103, 104, 105, 106}},
      {"focus scrolled out: from the view's top", 109, {102, 103, 104, 105, 106}},
      {"no focus", -1, {102, 103, 104, 105, 106}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.order, IconOrder_NearestFirst(Column(10), view, c.anchor)) << c.what;
}

TEST(IconOrder, RowsOutOfViewAreLeftOutAndPartlyShownOnesKept) {
  std::vector<IconRowPlace> rows = Column(6);
  // The view spans y 30 to 45, so it cuts row 1 (20 to 40) and row 2 (40 to 60) and both are
  // returned, while row 0 ends at 20, above it.
  EXPECT_EQ((std::vector<int>{101, 102}), IconOrder_NearestFirst(rows, {0, 30, 200, 45}, -1))
      << "rows cut by the view's edges count";
  // The six rows end at y 120, so a view from 200 down shows none of them; a listed anchor outside
  // the view adds nothing.
  EXPECT_TRUE(IconOrder_NearestFirst(rows, {0, 200, 200, 300}, 101).empty());
  EXPECT_TRUE(IconOrder_NearestFirst(rows, {300, 0, 400, 100}, 101).empty()) << "beside the rows";
  EXPECT_TRUE(IconOrder_NearestFirst({}, {0, 0, 200, 100}, -1).empty());
  EXPECT_EQ((std::vector<int>{100}), IconOrder_NearestFirst(rows, {0, 0, 200, 20}, -1))
      << "a row touching the view's bottom edge from outside does not show";
}

TEST(IconOrder, IconGridGoesByDistanceThenReadingOrder) {
  // Icons 80 x 60 in rows of three; the focus on the middle of the second row.
  std::vector<IconRowPlace> grid;
  for (int i = 0; i < 9; ++i)
    grid.push_back({i, {(i % 3) * 80, (i / 3) * 60, (i % 3) * 80 + 80, (i / 3) * 60 + 60}});
  // From item 4 at the centre, items 1 and 7 lie one row away straight up and down, 3 and 5 one
  // column away to the sides, and the corners are off on both axes, so they come last; ties keep
  // reading order.
  EXPECT_EQ((std::vector<int>{4, 1, 7, 3, 5, 0, 2, 6, 8}), IconOrder_NearestFirst(grid, {0, 0, 240, 180}, 4));
}

TEST(IconOrder, AnswersCountOnlyForListedItemsAtTheSizesAndLoadTheyWereAskedFor) {
  // Every case is judged against an icon asked for at 32 large and 16 small in epoch 7.
  const IconSizes asked = {32, 16};
  struct Case {
    bool listed;
    IconSizes now;
    unsigned epoch;
    IconAnswer answer;
  } cases[] = {
      {true, {32, 16}, 7, IconAnswer::Use},         {false, {32, 16}, 7, IconAnswer::ItemGone},
      {false, {48, 24}, 8, IconAnswer::ItemGone},   {true, {48, 24}, 7, IconAnswer::SizeChanged},
      {true, {32, 24}, 7, IconAnswer::SizeChanged}, {true, {32, 16}, 8, IconAnswer::Outdated},
  };
  // ItemGone wins even when the sizes and the epoch have also changed. A change in either size
  // alone gives SizeChanged, and a newer epoch with the sizes unchanged gives Outdated.
  for (const Case& c : cases)
    EXPECT_EQ(c.answer, IconOrder_Judge(c.listed, asked, c.now, 7, c.epoch))
        << c.listed << " " << c.now.large << "/" << c.now.small << " " << c.epoch;
}
