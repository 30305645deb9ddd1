// The task pane frame in the running shell: its place beside the list view, the page switching by
// menu, accelerator, caption buttons and switch menu, and hiding and showing it again.
#include "taskpane/taskpane_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "app/main_window_win.h"
#include "taskpane/search_page_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/taskpane_view_win.h"

namespace {

// With the pane's width of 210 the buttons' centres are these.
constexpr POINT kBack = {12, 12};
constexpr POINT kForward = {32, 12};
// The right-hand pair mirrors the left: close at 198 is 12 in from the 210-wide right edge, as
// back at 12 is from the left, and the drop-down sits 20 before it, the same spacing as back to
// forward (12 to 32).
constexpr POINT kDropDown = {178, 12};
constexpr POINT kClose = {198, 12};

// Unpacks the POINT so the button constants above can be passed whole.
void Click(POINT at) { pane::Click(at.x, at.y); }

// GetClientRect's left and top are 0, so right and bottom are the window's width and height.
RECT ClientOf(HWND window) {
  RECT r = {};
  GetClientRect(window, &r);
  return r;
}

// What a user can see of the pane: which page, which checks, where the pane and the list are.
struct PaneState {
  bool paneVisible;
  std::string caption;
  // Whether each page window is visible; in both expected states exactly one of the two is.
  bool searchShown, detailsShown;
  // Check marks of the two page commands in the main window's menu (printed as "View checks").
  bool viewSearchChecked, viewDetailsChecked;
  // Check marks of the same commands in the pane's own switch menu.
  bool switchSearchChecked, switchDetailsChecked;
  // Left edge of the list view in its parent: kTaskPaneWidth while the pane is shown, 0 once it is
  // closed.
  LONG listLeft;

  // Whole-state comparison so one EXPECT_EQ covers every field; the operator<< below lets gtest
  // print both sides when they differ.
  bool operator==(const PaneState& o) const {
    return paneVisible == o.paneVisible && caption == o.caption && searchShown == o.searchShown &&
           detailsShown == o.detailsShown && viewSearchChecked == o.viewSearchChecked &&
           viewDetailsChecked == o.viewDetailsChecked && switchSearchChecked == o.switchSearchChecked &&
           switchDetailsChecked == o.switchDetailsChecked && listLeft == o.listLeft;
  }
};

// Booleans print as digits, so "pages 10" reads as the search page shown and the details page
// hidden.
std::ostream& operator<<(std::ostream& out, const PaneState& s) {
  return out << "{pane " << (s.paneVisible ? "shown" : "hidden") << ", \"" << s.caption << "\", pages "
             << s.searchShown << s.detailsShown << ", View checks " << s.viewSearchChecked
             << s.viewDetailsChecked << ", switch checks " << s.switchSearchChecked << s.switchDetailsChecked
             << ", list at " << s.listLeft << "}";
}

// Aggregate initialisation: the values must stay in PaneState's field order, or fields are
// silently swapped.
PaneState State() {
  return {IsWindowVisible(hWndTaskPane) != FALSE,    pane::ActiveCaption(),
          pane::PageVisible(CMD_SEARCH_PANEL),       pane::PageVisible(CMD_DETAILS_PANEL),
          gui::MenuItemChecked(CMD_SEARCH_PANEL),    gui::MenuItemChecked(CMD_DETAILS_PANEL),
          pane::SwitchMenuChecked(CMD_SEARCH_PANEL), pane::SwitchMenuChecked(CMD_DETAILS_PANEL),
          gui::ChildRect(hWndUninstallList).left};
}

// Pane visible, one page shown with its command checked in both menus, and the list pushed right
// by exactly the pane's width.
const PaneState kSearchShown = {true, "Search", true, false, true, false, true, false, kTaskPaneWidth};
const PaneState kDetailsShown = {true, "Details", false, true, false, true, false, true, kTaskPaneWidth};

using TaskPaneTest = GuiFixture;

// Windows of the main window's own classes in the order start-up creates them, and whether the
// pane's shared font existed when the main window was made.
struct CreationLog {
  std::vector<std::string> classes;
  bool fontBeforeFrame = false;
};
// Non-null only while the start-up test's hook is installed; the hook records nothing while it is
// null.
CreationLog* creationLog = nullptr;

// CBT hook: on HCBT_CREATEWND, wParam is the window about to be created; every code is passed on
// through CallNextHookEx.
LRESULT CALLBACK RecordCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && creationLog) {
    char name[64] = "";
    GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
    const std::string cls = name;
    // The Frame window is the first watched creation, so this records whether the shared font
    // already existed before any part of the main window.
    if (cls == "Frame") creationLog->fontBeforeFrame = fntTaskPaneDefault != nullptr;
    // Only these classes are logged, so other windows created during start-up leave the expected
    // order undisturbed.
    for (const char* watched :
         {"Frame", "ToolbarWindow32", "ReBarWindow32", "msctls_statusbar32", "ComTasks", "SysListView32"}) {
      if (cls == watched) creationLog->classes.push_back(cls);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST(TaskPaneStartUp, FontFirstThenThePaneAfterTheStatusBarAndBeforeTheList) {
  RegistrySandbox sandbox;
  sandbox.AddEntries(gui::SmallCatalogue());
  CreationLog log;
  creationLog = &log;
  // Installed for this thread only and before Start, so every window Start creates passes through
  // RecordCreation.
  HHOOK hook = SetWindowsHookExA(WH_CBT, RecordCreation, nullptr, GetCurrentThreadId());
  GuiShell shell;
  const bool started = shell.Start();
  // Unhooked and cleared before any ASSERT, so a failed start cannot return early and leave the
  // hook holding a pointer to the local log.
  UnhookWindowsHookEx(hook);
  creationLog = nullptr;
  ASSERT_TRUE(started);
  EXPECT_TRUE(log.fontBeforeFrame);
  EXPECT_EQ((std::vector<std::string>{"Frame", "ToolbarWindow32", "ReBarWindow32", "msctls_statusbar32",
                                      "ComTasks", "SysListView32"}),
            log.classes);
}

TEST_F(TaskPaneTest, StartsBesideTheListWithTheSearchPageInThePageArea) {
  EXPECT_EQ(kSearchShown, State());
  const RECT paneRect = gui::ChildRect(hWndTaskPane);
  // The pane starts at the parent's left edge, level with the list's top, and the list begins
  // where the pane ends.
  EXPECT_EQ(0, paneRect.left);
  EXPECT_EQ(kTaskPaneWidth, paneRect.right - paneRect.left);
  EXPECT_EQ(gui::ChildRect(hWndUninstallList).top, paneRect.top);

  // The page area: the client area inset by 4, and by 28 from the top below the caption band.
  const RECT client = ClientOf(hWndTaskPane);
  RECT page = {};
  GetWindowRect(TaskPanePages[0].hWndPage, &page);
  // GetWindowRect gives screen coordinates; mapping the rect's two corners turns them into pane
  // client coordinates to compare with the inset.
  MapWindowPoints(HWND_DESKTOP, hWndTaskPane, reinterpret_cast<POINT*>(&page), 2);
  EXPECT_EQ(4, page.left);
  EXPECT_EQ(28, page.top);
  EXPECT_EQ(client.right - 4, page.right);
  EXPECT_EQ(client.bottom - 4, page.bottom);

  // The search box must use the pane's shared font handle itself, not merely a similar font.
  EXPECT_EQ(static_cast<HFONT>(fntTaskPaneDefault),
            reinterpret_cast<HFONT>(SendMessageA(hWndSearchText, WM_GETFONT, 0, 0)));
  LOGFONTA font = {};
  GetObjectA(fntTaskPaneDefault, sizeof font, &font);
  EXPECT_STREQ("Tahoma", font.lfFaceName);
  EXPECT_EQ(FW_NORMAL, font.lfWeight);
}

TEST_F(TaskPaneTest, CtrlShift2FromSearchShowsDetailsWithItsChecksInBothMenus) {
  gui::PressKey('2', true, true);
  EXPECT_EQ(kDetailsShown, State());
  // The type mask shows the accelerator did not fall through to the list view's own view-style
  // command.
  EXPECT_EQ(LVS_ICON, GetWindowLongA(hWndUninstallList, GWL_STYLE) & LVS_TYPEMASK)
      << "Ctrl+Shift+2 is not Ctrl+2 (small icons)";
  gui::PressKey('1', true, true);
  EXPECT_EQ(kSearchShown, State());
}

TEST_F(TaskPaneTest, CloseThenAPageCommandShowsThePaneAgain) {
  // Text set before closing must still be there afterwards, showing the page was hidden and not
  // recreated.
  pane::SetSearchText("kept");
  Click(kClose);
  EXPECT_FALSE(IsWindowVisible(hWndTaskPane));
  // bTaskPaneVisible keeps the pane's state apart from the window's visibility; both must agree.
  EXPECT_EQ(0, bTaskPaneVisible);
  const RECT list = gui::ChildRect(hWndUninstallList);
  // With the pane hidden, the list spans the main window's whole client width.
  EXPECT_EQ(0, list.left);
  EXPECT_EQ(ClientOf(hWndMain).right, list.right);

  // The search page was the active one: it comes back as it was.
  gui::PressKey('1', true, true);
  EXPECT_EQ(kSearchShown, State());
  EXPECT_EQ(kTaskPaneWidth, gui::ChildRect(hWndUninstallList).left);
  char text[32] = "";
  GetWindowTextA(hWndSearchText, text, sizeof text);
  EXPECT_STREQ("kept", text);

  // Closed with one page and shown through the other: that page comes.
  Click(kClose);
  // Closed while search was active, a details command must bring back details, not the last page.
  gui::SendCommand(CMD_DETAILS_PANEL);
  EXPECT_EQ(kDetailsShown, State());
}

TEST_F(TaskPaneTest, BackAndForwardStopAtTheEnds) {
  struct Case {
    POINT button;
    PaneState after;
  };
  // Rows run in order from the start-up state; each click's expected state follows from the
  // previous one.
  const Case steps[] = {
      {kBack, kSearchShown},      // on the first page: nothing
      {kForward, kDetailsShown},  //
      {kForward, kDetailsShown},  // on the last page: nothing
      {kBack, kSearchShown},
  };
  for (const Case& step : steps) {
    Click(step.button);
    EXPECT_EQ(step.after, State()) << "click at " << step.button.x;
  }
}

// Activating a page marks the caption band for repainting, so the new caption shows without waiting
// for something else to repaint the pane.
TEST_F(TaskPaneTest, ActivatingAPageRepaintsTheCaptionBand) {
  // Flushes start-up's pending paints so the first GetUpdateRect sees an empty update region.
  gui::PumpMessages();
  for (int page : {CMD_DETAILS_PANEL, CMD_SEARCH_PANEL}) {
    RECT pending = {};
    ASSERT_FALSE(GetUpdateRect(hWndTaskPane, &pending, FALSE)) << "nothing waits to be painted";
    TaskPane_ActivatePage(page);
    ASSERT_TRUE(GetUpdateRect(hWndTaskPane, &pending, FALSE)) << page;
    // Loose bounds: the band must start at the top, be at least 24 tall and cover 44 to 166 (210 −
    // 44), that is, 12 past forward's centre at 32 up to 12 short of the drop-down's centre at
    // 178.
    EXPECT_EQ(0, pending.top);
    EXPECT_GE(pending.bottom, 24);
    EXPECT_LE(pending.left, 44);
    EXPECT_GE(pending.right, kTaskPaneWidth - 44);
    // Painting the band here is what makes ActiveCaption report the new page.
    gui::PumpMessages();
    EXPECT_EQ(page == CMD_SEARCH_PANEL ? "Search" : "Details", pane::ActiveCaption());
  }
}

// Every miss lies at least 8 pixels from a button centre along one axis, e.g. (20, 12) is 8 right
// of back and 12 left of forward.
TEST_F(TaskPaneTest, ClicksInTheCaptionBandOutsideTheButtonsDoNothing) {
  const POINT misses[] = {
      {2, 12},   {20, 12}, {40, 12}, {100, 12}, {169, 12}, {186, 12},
      {206, 12}, {12, 3},  {12, 20}, {198, 20}, {100, 23},
  };
  for (int page : {CMD_SEARCH_PANEL, CMD_DETAILS_PANEL}) {
    gui::SendCommand(page);
    const PaneState before = State();
    // Records the popup menus opened while it exists; none may open for a miss.
    gui::WindowSpy spy;
    for (const POINT& at : misses) {
      Click(at);
      EXPECT_EQ(before, State()) << "click at (" << at.x << ", " << at.y << ")";
    }
    EXPECT_TRUE(spy.popups.empty()) << "no switch menu";
  }
}

TEST_F(TaskPaneTest, DropDownOpensTheSwitchMenuWithTheShownPageChecked) {
  gui::WindowSpy spy;
  Click(kDropDown);
  ASSERT_EQ(1u, spy.popups.size());
  EXPECT_EQ(hMenuSwitchPanel, spy.popups[0].menu);
  // Items in page order, so position i is page index i, which the loop below relies on.
  EXPECT_EQ((std::vector<int>{CMD_SEARCH_PANEL, CMD_DETAILS_PANEL}), spy.popups[0].ids);
  EXPECT_EQ((std::vector<std::string>{"Search", "Details"}), spy.popups[0].texts);
  MENUITEMINFOA item = {};
  item.cbSize = sizeof item;
  item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_DATA;
  for (UINT i = 0; i < 2; ++i) {
    // TRUE selects items by position, not by command id.
    ASSERT_TRUE(GetMenuItemInfoA(hMenuSwitchPanel, i, TRUE, &item));
    EXPECT_TRUE(item.fType & MFT_RADIOCHECK);
    EXPECT_EQ(i, item.dwItemData) << "the page index";
    EXPECT_EQ(i == 0, (item.fState & MFS_CHECKED) != 0);
  }
}

TEST_F(TaskPaneTest, ChoosingFromTheSwitchMenu) {
  // The menu sends its choice to the pane as a command.
  SendMessageA(hWndTaskPane, WM_COMMAND, CMD_SEARCH_PANEL, 0);
  gui::PumpMessages();
  EXPECT_EQ(kSearchShown, State()) << "the page already shown: nothing changes";
  SendMessageA(hWndTaskPane, WM_COMMAND, CMD_DETAILS_PANEL, 0);
  gui::PumpMessages();
  EXPECT_EQ(kDetailsShown, State());
  // Neither a non-page command nor an id beyond the page ids may change the page.
  SendMessageA(hWndTaskPane, WM_COMMAND, CMD_REFRESH_LIST, 0);
  SendMessageA(hWndTaskPane, WM_COMMAND, CMD_SEARCH_PANEL + 100, 0);
  gui::PumpMessages();
  EXPECT_EQ(kDetailsShown, State()) << "other commands are ignored";
}

TEST_F(TaskPaneTest, ActivatingAnUnknownPageDoesNothingEvenWhenHidden) {
  Click(kClose);
  // Not a page: the hidden pane must stay hidden rather than be shown with no page.
  TaskPane_ActivatePage(CMD_REFRESH_LIST);
  gui::PumpMessages();
  EXPECT_FALSE(IsWindowVisible(hWndTaskPane));
  EXPECT_EQ(0, bTaskPaneVisible);
}

TEST_F(TaskPaneTest, SharedFontIsFreedAtShutdownAndMadeAgainAtTheNextStart) {
  const HFONT first = fntTaskPaneDefault;
  ASSERT_NE(nullptr, first);
  // Stop frees the shared font and background brush and sets both globals to null.
  shell.Stop();
  EXPECT_EQ(nullptr, fntTaskPaneDefault);
  EXPECT_EQ(nullptr, hbrshTaskPaneBg);
  ASSERT_TRUE(shell.Start());
  EXPECT_NE(nullptr, fntTaskPaneDefault);
  EXPECT_EQ(kSearchShown, State()) << "a second pane in the same process starts afresh";
  // The new pane's window class must carry the brush made at this start, not the freed one.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(hbrshTaskPaneBg), GetClassLongPtrA(hWndTaskPane, GCLP_HBRBACKGROUND));
}
