#include "taskpane/taskpane_geometry.h"

#include <gtest/gtest.h>

#include <vector>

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
  for (const Case& c : cases)
    EXPECT_EQ(c.hit, TaskPane_HitTestCaption(c.x, c.y, 210, 96)) << c.x << ", " << c.y;
  // The right-hand buttons follow the pane's width.
  EXPECT_EQ(CaptionButton::kClose, TaskPane_HitTestCaption(290, 10, 300, 96));
  EXPECT_EQ(CaptionButton::kNone, TaskPane_HitTestCaption(198, 10, 300, 96));
}

TEST(TaskPaneGeometry, RowsBelowTheSearchBoxFollowItsClientHeight) {
  const SearchPageLayout a = SearchPage_ComputeLayout(202, 400, 16, 96);
  EXPECT_EQ(54, a.check.top);
  EXPECT_EQ(76, a.results.top);
  EXPECT_EQ(392, a.results.bottom) << "8 pixels above the page's bottom";
  const SearchPageLayout b = SearchPage_ComputeLayout(202, 400, 18, 96);
  EXPECT_EQ(56, b.check.top);
  EXPECT_EQ(78, b.results.top);
}

// At 150% and 200% everything grows with the DPI: the pane, its band, its buttons where the scaled
// bitmap draws them, and the page area below the band.
TEST(TaskPaneGeometry, ThePaneAndItsCaptionBandScaleWithTheDpi) {
  EXPECT_EQ(210, TaskPane_Width(96));
  EXPECT_EQ(315, TaskPane_Width(144));
  EXPECT_EQ(420, TaskPane_Width(192));
  EXPECT_EQ(36, TaskPane_CaptionBandHeight(144));
  const int w = TaskPane_Width(144);
  EXPECT_EQ(CaptionButton::kBack, TaskPane_HitTestCaption(6, 6, w, 144));
  EXPECT_EQ(CaptionButton::kBack, TaskPane_HitTestCaption(29, 29, w, 144)) << "a 24-pixel button";
  EXPECT_EQ(CaptionButton::kForward, TaskPane_HitTestCaption(36, 6, w, 144));
  // The drop-down and close buttons sit where the bitmap, scaled to the pane's width, has them.
  EXPECT_EQ(CaptionButton::kDropDown, TaskPane_HitTestCaption(Dpi_Scale(170, 144), 10, w, 144));
  EXPECT_EQ(CaptionButton::kClose, TaskPane_HitTestCaption(Dpi_Scale(190, 144), 10, w, 144));
  EXPECT_EQ(CaptionButton::kNone, TaskPane_HitTestCaption(w - 4, 10, w, 144));
  const PaneRect area = TaskPane_PageArea(420, 600, 192);
  EXPECT_EQ((std::vector<int>{8, 56, 412, 592}),
            (std::vector<int>{area.left, area.top, area.right, area.bottom}));
  const PaneRect text = TaskPane_CaptionTextRect(420, 192);
  EXPECT_EQ(88, text.left);
  EXPECT_EQ(48, text.bottom);
}

// The search page's controls at each scale: inside the page, none over another, the button right of
// the edit box, the rows in order from the top.
TEST(TaskPaneGeometry, SearchPageControlsNeverOverlapAtAnyScale) {
  for (int dpi : {96, 120, 144, 192}) {
    const int page = TaskPane_Width(dpi) - 2 * Dpi_Scale(4, dpi);
    const int height = 500;
    // The edit box's client height: its height less a two-pixel border above and below.
    const SearchPageLayout l = SearchPage_ComputeLayout(page, height, SearchPage_EditHeight(dpi) - 4, dpi);
    const std::vector<PaneRect> all = {l.label, l.edit, l.button, l.check, l.results};
    for (std::size_t i = 0; i < all.size(); ++i) {
      const PaneRect& a = all[i];
      EXPECT_GT(a.Width(), 0) << dpi << " " << i;
      EXPECT_GT(a.Height(), 0) << dpi << " " << i;
      EXPECT_GE(a.left, 0);
      EXPECT_GE(a.top, 0);
      EXPECT_LE(a.right, page);
      EXPECT_LE(a.bottom, height);
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        const PaneRect& b = all[j];
        const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
        EXPECT_TRUE(apart) << "controls " << i << " and " << j << " at " << dpi << " DPI";
      }
    }
    EXPECT_LT(l.edit.right, l.button.left) << dpi;
    EXPECT_LT(l.label.bottom, l.edit.top) << dpi;
    EXPECT_LT(l.edit.bottom, l.check.top) << dpi;
    EXPECT_LT(l.check.bottom, l.results.top) << dpi;
  }
}
