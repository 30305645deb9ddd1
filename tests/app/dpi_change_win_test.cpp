// WM_DPICHANGED in the running shell. Wine never sends it (the window cannot move to a screen of
// another scale there), so the test sends it as Windows would: the new DPI and the suggested
// rectangle. Everything the program sizes in pixels follows: the window's rectangle, the task pane's
// width, fonts and controls, the list's and the toolbar's icons, the rebar; and back again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_window_win.h"
#include "catalogue/image_format_win.h"
#include "resources/resource.h"
#include "shell/dpi_win.h"
#include "shell/uninstall_listview_win.h"
#include "taskpane/details_page_win.h"
#include "taskpane/search_page_win.h"
#include "taskpane/taskpane_geometry.h"
#include "taskpane/taskpane_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/taskpane_view_win.h"

namespace {

int IconSize(HIMAGELIST list) {
  int width = 0, height = 0;
  ImageList_GetIconSize(list, &width, &height);
  EXPECT_EQ(width, height);
  return width;
}

int FontHeight(HFONT font) {
  LOGFONTA info = {};
  GetObjectA(font, sizeof info, &info);
  return info.lfHeight;
}

RECT WindowRect(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

// Where a control of the search page stands, in the page's client coordinates.
PaneRect InPage(HWND control) {
  RECT r = {};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right, r.bottom};
}

bool Same(const PaneRect& a, const PaneRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void ChangeDpi(int dpi, RECT suggested) {
  SendMessageA(hWndMain, kWmDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  gui::PumpMessages();
}

// The sizes of a scale: the pane's width, the list's large and small icons, the toolbar's images.
struct Scale {
  int dpi, pane, large, small, button;
};
constexpr Scale kScales[] = {{96, 210, 32, 16, 32}, {144, 315, 48, 24, 48}, {192, 420, 64, 32, 64}};

// Everything the window sizes by its DPI, as it is now.
void ExpectLaidOutFor(const Scale& scale) {
  const int dpi = scale.dpi;
  SCOPED_TRACE(std::to_string(dpi) + " DPI");
  EXPECT_EQ(dpi, nWindowDpi);
  const RECT pane = gui::ChildRect(hWndTaskPane);
  EXPECT_EQ(scale.pane, pane.right - pane.left);
  EXPECT_EQ(pane.right, gui::ChildRect(hWndUninstallList).left);

  EXPECT_EQ(scale.large, IconSize(hLargeImgList));
  EXPECT_EQ(scale.small, IconSize(hSmallImgList));
  EXPECT_EQ(scale.small, IconSize(hStateImgList));
  EXPECT_EQ(hLargeImgList, ListView_GetImageList(hWndUninstallList, LVSIL_NORMAL));
  EXPECT_EQ(hSmallImgList, ListView_GetImageList(hWndUninstallList, LVSIL_SMALL));
  // The rows ask for their icons again and get them at the new size.
  for (const gui::ListRow& row : gui::ListRowsWithIcons())
    EXPECT_LT(row.image, ImageList_GetImageCount(hLargeImgList));

  const int button = scale.button;
  for (UINT get : {TB_GETIMAGELIST, TB_GETHOTIMAGELIST, TB_GETDISABLEDIMAGELIST})
    EXPECT_EQ(button, IconSize(reinterpret_cast<HIMAGELIST>(SendMessageA(hWndToolbar, get, 0, 0))));
  EXPECT_GE(LOWORD(SendMessageA(hWndToolbar, TB_GETBUTTONSIZE, 0, 0)), button);
  RECT toolbar = {}, rebar = {};
  GetClientRect(hWndToolbar, &toolbar);
  GetClientRect(hWndRebar, &rebar);
  EXPECT_GE(rebar.bottom, toolbar.bottom) << "the rebar holds the whole toolbar";
  EXPECT_EQ(rebar.bottom, gui::ChildRect(hWndUninstallList).top);

  EXPECT_EQ(-MulDiv(8, dpi, 72), FontHeight(fntTaskPaneDefault));
  for (HWND control : {hWndSearchCaption, hWndSearchText, hWndSearchSuspiciousCheck, hWndSearchButton})
    EXPECT_EQ(reinterpret_cast<LRESULT>(fntTaskPaneDefault), SendMessageA(control, WM_GETFONT, 0, 0));
  RECT page = {}, edit = {};
  GetClientRect(GetParent(hWndSearchText), &page);
  GetClientRect(hWndSearchText, &edit);
  const SearchPageLayout layout = SearchPage_ComputeLayout(page.right, page.bottom, edit.bottom, dpi);
  EXPECT_TRUE(Same(layout.label, InPage(hWndSearchCaption)));
  EXPECT_TRUE(Same(layout.edit, InPage(hWndSearchText)));
  EXPECT_TRUE(Same(layout.button, InPage(hWndSearchButton)));
  EXPECT_TRUE(Same(layout.check, InPage(hWndSearchSuspiciousCheck)));
  EXPECT_TRUE(Same(layout.results, InPage(hWndSearchResults)));
  EXPECT_EQ("Search", pane::ActiveCaption()) << "the caption, bold, in the scaled band";
  // The details text is 8 points at the window's DPI (the test machine's screen is at 96).
  EXPECT_EQ(MulDiv(160, dpi, Dpi_System()), cfCharFormat.yHeight);
}

HFONT ListFont() { return reinterpret_cast<HFONT>(SendMessageA(hWndUninstallList, WM_GETFONT, 0, 0)); }

// How many pixel rows the text of the list's row takes as the list view draws it (into a bitmap, as
// it would on the screen): 0 when no text is drawn.
int DrawnTextHeight(int row) {
  RECT client = {}, label = {};
  GetClientRect(hWndUninstallList, &client);
  if (!ListView_GetItemRect(hWndUninstallList, row, &label, LVIR_LABEL)) return 0;
  const BITMAPINFO format = Image_TopDownFormat(client.right, client.bottom);
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!canvas || !bits) {
    DeleteDC(dc);
    return 0;
  }
  HGDIOBJ old = SelectObject(dc, canvas);
  SendMessageA(hWndUninstallList, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  GdiFlush();
  const auto* pixels = static_cast<const DWORD*>(bits);
  auto at = [&](int x, int y) { return pixels[y * client.right + x] & 0xFFFFFF; };
  const DWORD background = at(label.right - 2, label.top);
  int first = -1, last = -1;
  for (int y = std::max<int>(label.top, 0); y < std::min<int>(label.bottom, client.bottom); ++y) {
    for (int x = std::max<int>(label.left, 0); x < std::min<int>(label.right, client.right); ++x) {
      if (at(x, y) != background) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  return first < 0 ? 0 : last - first + 1;
}

}  // namespace

using DpiChangeTest = GuiFixture;

// The list view's text had the system's font at the system's DPI whatever the window's DPI: it
// gets the icon title font of the window's DPI, and the rows are drawn in it.
TEST_F(DpiChangeTest, TheListsTextIsDrawnInTheFontOfTheDpi) {
  LOGFONTW system = {};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof system, &system, 0));
  gui::SendCommand(CMD_DETAILS_VIEW);  // one line of text per row
  constexpr int kRow = 1;              // not selected, so drawn in the window's colours
  const int designed = DrawnTextHeight(kRow);
  ASSERT_GT(designed, 4) << "the rows' text is drawn";
  EXPECT_EQ(system.lfHeight, FontHeight(ListFont())) << "at the system's DPI, the system's list font";
  for (int dpi : {144, 192, 96}) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    const HFONT before = ListFont();
    ChangeDpi(dpi, {20, 10, 20 + 900, 10 + 700});
    const HFONT font = ListFont();
    ASSERT_NE(nullptr, font);
    EXPECT_NE(before, font);
    EXPECT_EQ(0u, GetObjectType(before)) << "the font it replaced is deleted";
    EXPECT_NEAR(MulDiv(system.lfHeight, dpi, Dpi_System()), FontHeight(font), 1);
    EXPECT_EQ(gui::kSmallCatalogueNames, gui::RowTexts());
    const int expected = MulDiv(designed, dpi, kDefaultDpi);
    EXPECT_NEAR(expected, DrawnTextHeight(kRow), 1 + expected / 5) << "the text drawn at the DPI's size";
  }
  const HFONT last = ListFont();
  DestroyWindow(hWndMain);
  EXPECT_EQ(0u, GetObjectType(last)) << "the font goes with the list view";
}

TEST_F(DpiChangeTest, EverythingFollowsTheNewDpiAndComesBack) {
  ASSERT_EQ(96, nWindowDpi) << "the test machine's screen";
  ExpectLaidOutFor(kScales[0]);

  const RECT big = {20, 10, 20 + 900, 10 + 700};
  ChangeDpi(144, big);
  const RECT now = WindowRect(hWndMain);
  EXPECT_TRUE(EqualRect(&big, &now)) << "the suggested rectangle";
  ExpectLaidOutFor(kScales[1]);
  ChangeDpi(192, big);
  ExpectLaidOutFor(kScales[2]);
  ChangeDpi(96, {20, 10, 20 + 700, 10 + 500});
  ExpectLaidOutFor(kScales[0]);
}

TEST_F(DpiChangeTest, ClicksOnTheCaptionButtonsFollowTheScale) {
  ChangeDpi(144, {0, 0, 900, 700});
  const int width = TaskPane_Width(144);
  const PaneRect close = TaskPane_CaptionButtonRect(CaptionButton::kClose, width, 144);
  // Where the 96-DPI close button was, at 150% there is the drop-down button's neighbourhood: nothing.
  pane::Click(198, 12);
  EXPECT_TRUE(IsWindowVisible(hWndTaskPane));
  pane::Click((close.left + close.right) / 2, (close.top + close.bottom) / 2);
  EXPECT_FALSE(IsWindowVisible(hWndTaskPane));
}
