// The task pane at 100%, 150% and 200%, without changing the test machine's settings: the layout of
// each DPI measured against the fonts the pane makes for it. Every text fits its box (width and
// height), so no label is cut and no descender lost.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/text_win.h"
#include "taskpane/taskpane_geometry.h"
#include "taskpane/taskpane_win.h"

namespace {

struct Measured {
  int width, height;  // the text's width, the font's line height
};

Measured Measure(int dpi, int weight, const std::string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = TaskPane_CreateFont(dpi, weight);
  HGDIOBJ old = SelectObject(dc, font);
  const std::wstring wide = Text_Wide(text.c_str());
  SIZE size = {};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return {size.cx, metrics.tmHeight};
}

}  // namespace

TEST(TaskPaneDpi, EveryTextFitsItsBoxAt100150And200Percent) {
  for (int dpi : {96, 144, 192}) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    const int paneWidth = TaskPane_Width(dpi);
    const PaneRect page = TaskPane_PageArea(paneWidth, 600, dpi);
    const int editClient = SearchPage_EditHeight(dpi) - 4;  // a two-pixel client edge above and below
    const SearchPageLayout l = SearchPage_ComputeLayout(page.Width(), page.Height(), editClient, dpi);

    const Measured label = Measure(dpi, FW_NORMAL, "All or part of the application name:");
    EXPECT_LE(label.width, l.label.Width()) << "the label is not cut";
    EXPECT_LE(label.height, l.label.Height());
    const Measured check = Measure(dpi, FW_NORMAL, "Only suspicious");
    EXPECT_LE(check.width + SearchPage_CheckGlyphWidth(dpi), l.check.Width());
    EXPECT_LE(check.height, l.check.Height()) << "the check box keeps its descenders";
    const Measured button = Measure(dpi, FW_NORMAL, "Search");
    EXPECT_LE(button.width + 2 * SearchPage_ButtonTextMargin(dpi), l.button.Width()) << "the button's text";
    EXPECT_LE(button.height, l.button.Height());
    EXPECT_LE(Measure(dpi, FW_NORMAL, "Tg").height, editClient) << "a line of the edit box";

    const PaneRect caption = TaskPane_CaptionTextRect(paneWidth, dpi);
    for (const char* text : {"Search", "Details"}) {
      const Measured bold = Measure(dpi, FW_BOLD, text);
      EXPECT_LE(bold.width, caption.Width()) << text;
      EXPECT_LE(bold.height, caption.Height()) << text;
    }
    // The caption's text lies between the back and forward buttons and the drop-down one.
    EXPECT_GE(caption.left, TaskPane_CaptionButtonRect(CaptionButton::kForward, paneWidth, dpi).right);
    EXPECT_LE(caption.right, TaskPane_CaptionButtonRect(CaptionButton::kDropDown, paneWidth, dpi).left);
  }
}

TEST(TaskPaneDpi, TheFontFollowsTheDpi) {
  for (int dpi : {96, 144, 192}) {
    HFONT font = TaskPane_CreateFont(dpi, FW_BOLD);
    LOGFONTA info = {};
    ASSERT_TRUE(GetObjectA(font, sizeof info, &info));
    EXPECT_EQ(-MulDiv(8, dpi, 72), info.lfHeight) << "8 points at " << dpi;
    EXPECT_EQ(FW_BOLD, info.lfWeight);
    EXPECT_STREQ("Tahoma", info.lfFaceName);
    DeleteObject(font);
  }
}
