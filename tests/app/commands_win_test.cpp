/*
 * Drives the main window through GuiFixture and checks what commands depend on. The selection
 * grays or enables uninstall and delete in the menu, toolbar, tooltips and status bar. The
 * toolbar's buttons and images, the report drop-down, F5's reload, the About box and F1's help are
 * checked against fixed expectations. The helpers read straight from hWndToolbar or from the
 * thread's windows. The tests share the fixture's globals and its registry sandbox.
 */
#include "app/commands_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "app/main_window_win.h"
#include "shell/uninstall_listview_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"

namespace {

using CommandsTest = GuiFixture;

// Prepare is overridden with an empty body, so this fixture's list starts with no rows, as its
// test checks.
class EmptyListCommandsTest : public GuiFixture {
 protected:
  void Prepare() override {}
};

TBBUTTON ButtonAt(int index) {
  TBBUTTON button = {};
  SendMessageA(hWndToolbar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
  return button;
}

// The message picks the list (normal, hot or disabled); the count is that list's images.
int ImageCount(UINT message) {
  return ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(SendMessageA(hWndToolbar, message, 0, 0)));
}

struct ClassSearch {
  const char* name;
  bool found;
};

// Returns TRUE every time so enumeration visits all windows; found is only ever set, never
// cleared, and class names over 63 characters are cut.
BOOL CALLBACK MatchClass(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ClassSearch*>(param);
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) == search->name) search->found = true;
  return TRUE;
}

// EnumThreadWindows sees only top-level windows of the calling thread.
bool AnyTopLevelWindowOfClass(const char* className) {
  ClassSearch search = {className, false};
  EnumThreadWindows(GetCurrentThreadId(), MatchClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

TEST_F(CommandsTest, NothingSelectedGraysUninstallAndDeleteOnly) {
  gui::ClearSelection();
  EXPECT_EQ(-1, nCurrentSelection);
  for (int id : {CMD_UNINSTALL_APPLICATION, CMD_DELETE_FROM_LIST}) {
    EXPECT_TRUE(gui::MenuItemGrayed(id)) << id;
    EXPECT_FALSE(gui::ToolbarButtonEnabled(id)) << id;
    EXPECT_EQ("", gui::ToolTipText(id)) << id;
    EXPECT_EQ(nullptr, GetCommandDescription(id)) << id;
    // Highlighting a menu item is what puts its description on the status bar; for a grayed
    // command it stays empty.
    SendMessageA(hWndMain, WM_MENUSELECT, MAKEWPARAM(id, MF_HILITE), reinterpret_cast<LPARAM>(hMenuMain));
    EXPECT_EQ("", gui::StatusText()) << id;
  }
  for (int id : {CMD_PRINT, CMD_SIMPLE_REPORT, CMD_NEW_UNINSTALL_ENTRY, CMD_EDIT_UNINSTALL_ENTRY,
                 CMD_REFRESH_LIST, CMD_ABOUT, CMD_HELP_TOPICS}) {
    EXPECT_FALSE(gui::MenuItemGrayed(id)) << id;
  }
  EXPECT_TRUE(gui::ToolbarButtonEnabled(CMD_PRINT));

  // nCurrentSelection holds the row's itemId, not its index 2.
  gui::SelectRow(2);
  EXPECT_EQ(gui::ListRows()[2].itemId, nCurrentSelection);
  EXPECT_FALSE(gui::MenuItemGrayed(CMD_UNINSTALL_APPLICATION));
  EXPECT_FALSE(gui::MenuItemGrayed(CMD_DELETE_FROM_LIST));
  EXPECT_TRUE(gui::ToolbarButtonEnabled(CMD_UNINSTALL_APPLICATION));
  EXPECT_TRUE(gui::ToolbarButtonEnabled(CMD_DELETE_FROM_LIST));
  EXPECT_EQ("Uninstall Application", gui::ToolTipText(CMD_UNINSTALL_APPLICATION));
  EXPECT_EQ("Remove from List", gui::ToolTipText(CMD_DELETE_FROM_LIST));
  // lParam is 0 this time: the status text does not need the menu handle.
  SendMessageA(hWndMain, WM_MENUSELECT, MAKEWPARAM(CMD_DELETE_FROM_LIST, MF_HILITE), 0);
  EXPECT_EQ("Remove from List", gui::StatusText());
}

// Only a selection change sets nCurrentSelection to -1; with no rows none happens, so both
// commands stay enabled and keep their description.
TEST_F(EmptyListCommandsTest, WithoutASelectionChangeEverythingStaysEnabled) {
  EXPECT_TRUE(gui::RowTexts().empty());
  EXPECT_EQ(0, nCurrentSelection) << "0 counts as a selection until the first change";
  EXPECT_FALSE(gui::MenuItemGrayed(CMD_UNINSTALL_APPLICATION));
  EXPECT_TRUE(gui::ToolbarButtonEnabled(CMD_DELETE_FROM_LIST));
  EXPECT_STREQ("Uninstall Application", GetCommandDescription(CMD_UNINSTALL_APPLICATION));
}

// Eight buttons with images 0 to 7 in order plus four separators, whose command and image are not
// compared; hence eight images in each list.
TEST_F(CommandsTest, ToolbarHoldsTheButtonsInOrderWithTheirImagesAndTips) {
  const struct {
    int command;
    int image;
    BYTE style;
  } expected[] = {
      {CMD_UNINSTALL_APPLICATION, 0, BTNS_BUTTON},
      {CMD_DELETE_FROM_LIST, 1, BTNS_BUTTON},
      {0, -1, BTNS_SEP},
      {CMD_PRINT, 2, BTNS_BUTTON},
      {0, -1, BTNS_SEP},
      {CMD_SIMPLE_REPORT, 3, BTNS_DROPDOWN},
      {0, -1, BTNS_SEP},
      {CMD_HELP_ON_APPLICATION, 4, BTNS_BUTTON},
      {CMD_APPLICATION_SUPPORT, 5, BTNS_BUTTON},
      {CMD_APPLICATION_README, 6, BTNS_BUTTON},
      {0, -1, BTNS_SEP},
      {CMD_HELP_TOPICS, 7, BTNS_BUTTON},
  };
  ASSERT_EQ(12, SendMessageA(hWndToolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < 12; ++i) {
    const TBBUTTON button = ButtonAt(i);
    EXPECT_EQ(expected[i].style, button.fsStyle) << i;
    if (expected[i].style == BTNS_SEP) continue;
    EXPECT_EQ(expected[i].command, button.idCommand) << i;
    EXPECT_EQ(expected[i].image, button.iBitmap) << i;
  }
  EXPECT_TRUE(SendMessageA(hWndToolbar, TB_GETEXTENDEDSTYLE, 0, 0) & TBSTYLE_EX_DRAWDDARROWS);
  EXPECT_EQ(8, ImageCount(TB_GETIMAGELIST));
  EXPECT_EQ(8, ImageCount(TB_GETHOTIMAGELIST));
  EXPECT_EQ(8, ImageCount(TB_GETDISABLEDIMAGELIST));
  const LONG style = GetWindowLongA(hWndToolbar, GWL_STYLE);
  EXPECT_EQ(TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | TBSTYLE_TOOLTIPS,
            style & (TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | TBSTYLE_TOOLTIPS));

  EXPECT_EQ("Prints List", gui::ToolTipText(CMD_PRINT));
  EXPECT_EQ("Simple Report", gui::ToolTipText(CMD_SIMPLE_REPORT));
  EXPECT_EQ("Help Topics", gui::ToolTipText(CMD_HELP_TOPICS));
  for (int id : {CMD_HELP_ON_APPLICATION, CMD_APPLICATION_SUPPORT, CMD_APPLICATION_README})
    EXPECT_EQ("", gui::ToolTipText(id)) << "no link, no tip: " << id;
}

// The TBN_DROPDOWN notification is built by hand for the report button; the spy records each popup
// shown, and exactly one must appear.
TEST_F(CommandsTest, ReportArrowOpensTheReportMenu) {
  gui::WindowSpy spy;
  NMTOOLBARA arrow = {};
  arrow.hdr.hwndFrom = hWndToolbar;
  arrow.hdr.code = TBN_DROPDOWN;
  arrow.iItem = CMD_SIMPLE_REPORT;
  SendMessageA(hWndMain, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&arrow));
  ASSERT_EQ(1u, spy.popups.size());
  EXPECT_EQ((std::vector<int>{CMD_SIMPLE_REPORT, CMD_WEB_REPORT, CMD_DATABASE_REPORT}), spy.popups[0].ids);
  EXPECT_EQ((std::vector<std::string>{"Simple Report ...", "Web Report ...\tCtrl+W",
                                      "Database Report ...\tCtrl+D"}),
            spy.popups[0].texts);
}

// The expected rows are in case-insensitive order, with delta between Alpha Tools and Gamma Suite.
TEST_F(CommandsTest, RefreshListReadsTheRegistryAgain) {
  sandbox.AddEntry(gui::Entry("Epsilon", "epsilon"));
  sandbox.DeleteEntry("BetaKey");
  gui::PressKey(VK_F5);
  EXPECT_EQ((std::vector<std::string>{"Alpha Tools", "delta", "epsilon", "Gamma Suite"}), gui::RowTexts());
  EXPECT_EQ(4, nNumApps);
}

TEST_F(CommandsTest, AboutBoxNamesTheProduct) {
  DialogDriver driver;
  bool named = false;
  driver.Expect("About Vemo Reverezaviv 2006")
      .Check([&](DialogView& about) {
        for (const std::string& text : about.Texts())
          if (text.find("Vemo Reverezaviv 2006") != std::string::npos) named = true;
        EXPECT_EQ(hWndMain, GetWindow(about.hwnd(), GW_OWNER));
      })
      .Press(IDOK);
  // The driver presses OK while the modal box runs, so the call returns, with 1 for a handled
  // command.
  EXPECT_EQ(1, GUI_OnCommand(CMD_ABOUT, 0));
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(named);
}

TEST_F(CommandsTest, F1OpensTheHelpFileBesideTheExecutable) {
  // Asserted first, so a missing build output fails here rather than as a viewer that never opens.
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(gui::HelperPath("uninstaller.chm").c_str()))
      << "the help file is built beside the executables";
  gui::PressKey(VK_F1);
  EXPECT_TRUE(gui::WaitUntil([] { return AnyTopLevelWindowOfClass("HH Parent"); }));
}
