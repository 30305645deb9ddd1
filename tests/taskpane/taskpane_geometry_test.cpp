#include "taskpane/taskpane_geometry.h"

#include <gtest/gtest.h>

TEST(TaskPaneGeometry, CaptionClicksHitButtonsWithTheirRightAndBottomEdgesExcluded) {
  struct Case {
    int x, y;
    CaptionButton hit;
  };
  const Case cases[] = {
      {4, 4, CaptionButton::kBack},       {19, 19, CaptionButton::kBack},
      {20, 12, CaptionButton::kNone},     {24, 4, CaptionButton::kForward},
      {39, 19, CaptionButton::kForward},  {40, 12, CaptionButton::kNone},
      {170, 4, CaptionButton::kDropDown}, {185, 19, CaptionButton::kDropDown},
      {186, 12, CaptionButton::kNone},    {190, 4, CaptionButton::kClose},
      {205, 19, CaptionButton::kClose},   {206, 12, CaptionButton::kNone},
      {12, 3, CaptionButton::kNone},      {12, 20, CaptionButton::kNone},
      {100, 12, CaptionButton::kNone},    {3, 12, CaptionButton::kNone},
      {-1, -1, CaptionButton::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hit, TaskPane_HitTestCaption(c.x, c.y, 210)) << c.x << ", " << c.y;
  // The right-hand buttons follow the pane's width.
  EXPECT_EQ(CaptionButton::kClose, TaskPane_HitTestCaption(290, 10, 300));
  EXPECT_EQ(CaptionButton::kNone, TaskPane_HitTestCaption(198, 10, 300));
}

TEST(TaskPaneGeometry, RowsBelowTheSearchBoxFollowItsClientHeight) {
  const SearchPageLayout a = SearchPage_ComputeLayout(202, 400, 16);
  EXPECT_EQ(54, a.check.top);
  EXPECT_EQ(76, a.results.top);
  EXPECT_EQ(392, a.results.bottom) << "8 pixels above the page's bottom";
  const SearchPageLayout b = SearchPage_ComputeLayout(202, 400, 18);
  EXPECT_EQ(56, b.check.top);
  EXPECT_EQ(78, b.results.top);
}
