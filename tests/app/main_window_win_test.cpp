/*
 * Drives the main window through the GUI fixture and checks what start-up builds, how the list and
 * the task pane share the client area, the status bar's menu help, unknown commands, focus,
 * dropped files and exit. The Settings tests build their own sandbox and shell, so they can store
 * values before the start and check how window place and view style carry over to the next one.
 * The fixture's tests start on the small catalogue, whose names the first test expects in order.
 */
#include "app/main_window_win.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalogue/registry_win.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "app/commands_win.h"
#include "shell/uninstall_listview_win.h"
#include "tests/support/focus_spy_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/shell_input_win.h"

namespace {

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

int ClientHeightOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  // The client rectangle starts at 0,0, so its bottom is the height.
  return r.bottom;
}

RECT MainClient() {
  RECT r;
  GetClientRect(hWndMain, &r);
  return r;
}

void StoreWindowSettings(int x, int y, int width, int height) {
  WriteSettingInt("WindowX", x);
  WriteSettingInt("WindowY", y);
  WriteSettingInt("WindowWidth", width);
  WriteSettingInt("WindowHeight", height);
}

// rcNormalPosition is the restored rectangle even while the window is maximised, and the exit and
// settings tests compare it with the stored values.
RECT RestoredRect() {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  GetWindowPlacement(hWndMain, &placement);
  return placement.rcNormalPosition;
}

// RecordDrop fills this in place of the window's drop handler, so the drop test sees which paths
// arrived.
std::vector<std::string> dropped;
void RecordDrop(HWND, const char* path) { dropped.push_back(path); }

}  // namespace

using MainWindowTest = GuiFixture;

TEST_F(MainWindowTest, StartUpBuildsTheWindowsAndLoadsTheList) {
  EXPECT_EQ("Frame", ClassOf(hWndMain));
  char caption[64] = "";
  GetWindowTextA(hWndMain, caption, sizeof caption);
  EXPECT_STREQ("Vemo Reverezaviv 2006", caption);
  EXPECT_EQ(hMenuMain, GetMenu(hWndMain));
  EXPECT_EQ("ReBarWindow32", ClassOf(hWndRebar));
  EXPECT_EQ(hWndRebar, GetParent(hWndToolbar)) << "the toolbar is the rebar's band";
  EXPECT_EQ(1, SendMessageA(hWndRebar, RB_GETBANDCOUNT, 0, 0));
  EXPECT_EQ("msctls_statusbar32", ClassOf(hWndStatusbar));
  EXPECT_EQ(IDC_UNINSTALL_LIST, GetDlgCtrlID(hWndUninstallList));
  EXPECT_EQ("ComTasks", ClassOf(hWndTaskPane));
  EXPECT_EQ(hWndMain, GetParent(hWndTaskPane));

  EXPECT_EQ(gui::kSmallCatalogueNames, gui::RowTexts());
  const std::vector<gui::ListRow> rows = gui::ListRows();
  ASSERT_FALSE(rows.empty());
  // The first row is both selected and focused, and nCurrentSelection holds that row's item id.
  EXPECT_TRUE(rows[0].selected && rows[0].focused) << "the first row is selected at start";
  EXPECT_EQ(rows[0].itemId, nCurrentSelection);
}

TEST_F(MainWindowTest, ListFillsTheAreaBetweenRebarAndStatusBarWithoutATaskPane) {
  // Clearing the flag shows only after WM_SIZE, which lays the children out again.
  bTaskPaneVisible = 0;
  SendMessageA(hWndMain, WM_SIZE, 0, 0);
  const RECT client = MainClient();
  const RECT list = gui::ChildRect(hWndUninstallList);
  EXPECT_EQ(0, list.left);
  EXPECT_EQ(client.right, list.right);
  // The list starts below the rebar and ends one pixel above the status bar: with a client 400
  // high and a status bar 20 high, its bottom is 379.
  EXPECT_EQ(ClientHeightOf(hWndRebar), list.top);
  EXPECT_EQ(client.bottom - ClientHeightOf(hWndStatusbar) - 1, list.bottom);

  SetWindowPos(hWndMain, nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOMOVE);
  gui::PumpMessages();
  EXPECT_EQ(MainClient().right, gui::ChildRect(hWndUninstallList).right) << "follows size changes";
}

TEST_F(MainWindowTest, TaskPaneTakes210PixelsAtTheLeftWhileVisible) {
  const RECT client = MainClient();
  const RECT pane = gui::ChildRect(hWndTaskPane);
  const RECT list = gui::ChildRect(hWndUninstallList);
  EXPECT_TRUE(IsWindowVisible(hWndTaskPane));
  EXPECT_EQ(0, pane.left);
  // The pane is kTaskPaneWidth wide at the left, and the list begins where the pane ends.
  EXPECT_EQ(kTaskPaneWidth, pane.right - pane.left);
  EXPECT_EQ(list.top, pane.top);
  EXPECT_EQ(list.bottom, pane.bottom);
  EXPECT_EQ(kTaskPaneWidth, list.left);
  EXPECT_EQ(client.right, list.right);

  bTaskPaneVisible = 0;
  SendMessageA(hWndMain, WM_SIZE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(hWndTaskPane));
  EXPECT_EQ(0, gui::ChildRect(hWndUninstallList).left);
  EXPECT_EQ(client.right, gui::ChildRect(hWndUninstallList).right);
}

TEST_F(MainWindowTest, StatusBarDescribesTheHighlightedMenuItem) {
  // The menu handle is passed here but 0 in the later calls, and both show a description, so the
  // text goes by the command id alone.
  SendMessageA(hWndMain, WM_MENUSELECT, MAKEWPARAM(CMD_PRINT, MF_HILITE),
               reinterpret_cast<LPARAM>(hMenuMain));
  EXPECT_EQ("Prints List", gui::StatusText());
  SendMessageA(hWndMain, WM_EXITMENULOOP, 0, 0);
  EXPECT_EQ("", gui::StatusText());

  SendMessageA(hWndMain, WM_MENUSELECT, MAKEWPARAM(CMD_REFRESH_LIST, MF_HILITE), 0);
  EXPECT_EQ("Refresh List", gui::StatusText());
  // 803 has no description, and the status bar is emptied instead of keeping the previous text.
  SendMessageA(hWndMain, WM_MENUSELECT, MAKEWPARAM(803, MF_HILITE), 0);
  EXPECT_EQ("", gui::StatusText()) << "an id without a description empties the status bar";
}

TEST_F(MainWindowTest, UnknownCommandOnlyMovesTheFocusToTheList) {
  // Ids 799, 803 and 824 are not commands the window handles; each returns 0.
  EXPECT_EQ(0, GUI_OnCommand(803, 0));
  EXPECT_EQ(0, GUI_OnCommand(799, 0));
  EXPECT_EQ(0, GUI_OnCommand(824, 0));
  FocusSpy focus;
  SetFocus(hWndToolbar);
  ASSERT_EQ(hWndToolbar, focus.Last());
  const std::vector<std::string> before = gui::RowTexts();
  // The unknown command leaves the rows as they were and the window open; the only effect is the
  // focus on the list.
  gui::SendCommand(803);
  EXPECT_EQ(hWndUninstallList, focus.Last());
  EXPECT_EQ(before, gui::RowTexts());
  EXPECT_TRUE(IsWindow(hWndMain));
}

TEST_F(MainWindowTest, FocusGoesOnToTheList) {
  FocusSpy focus;
  // Focus given to the frame passes on to the list at once.
  SetFocus(hWndMain);
  EXPECT_EQ(hWndUninstallList, focus.Last());
}

TEST_F(MainWindowTest, DropTakesOnlyTheFirstFile) {
  dropped.clear();
  const auto feature = pfnDroppedFile;
  // The recorder replaces the handler and is put back before the checks, so a failing check still
  // leaves the window's own handler in place.
  pfnDroppedFile = RecordDrop;
  const std::string first = files.Touch("first file.txt");
  const std::string second = files.Touch("second.txt");
  gui::DropFiles({first, second});
  gui::PumpMessages();
  pfnDroppedFile = feature;
  // Only the first of the two dropped paths reaches the handler.
  EXPECT_EQ(std::vector<std::string>{first}, dropped);
}

TEST_F(MainWindowTest, ExitClosesTheWindowAndSavesTheSettings) {
  // Small icons are stored as LVS_LIST, which shows that the view style is saved on exit.
  gui::SendCommand(CMD_SMALL_ICONS);
  const RECT restored = RestoredRect();
  gui::SendCommand(CMD_EXIT);
  EXPECT_FALSE(IsWindow(hWndMain));
  MSG quit;
  // PM_NOREMOVE only looks for WM_QUIT, which shows that closing posted it.
  EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the message loop ends";
  EXPECT_EQ(LVS_LIST, ReadSettingInt("ViewStyle", -1));
  EXPECT_EQ(restored.left, ReadSettingInt("WindowX", -1));
  EXPECT_EQ(restored.top, ReadSettingInt("WindowY", -1));
  EXPECT_EQ(restored.right - restored.left, ReadSettingInt("WindowWidth", -1));
  EXPECT_EQ(restored.bottom - restored.top, ReadSettingInt("WindowHeight", -1));
}

// Settings ------------------------------------------------------------------------------------------

TEST(Settings, ReadFallsBackToTheDefaultAndIgnoresTheType) {
  RegistrySandbox sandbox;
  // With no settings key, the default comes back.
  EXPECT_EQ(-7, ReadSettingInt("ViewStyle", -7)) << "no settings key";
  ASSERT_TRUE(WriteSettingInt("ViewStyle", 3));
  EXPECT_EQ(3, ReadSettingInt("ViewStyle", -7));
  EXPECT_EQ(-7, ReadSettingInt("WindowX", -7)) << "no such value";

  // A four-byte REG_BINARY is read like a DWORD, as the expected 0x12a shows; eight bytes are too
  // many and give the default.
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kSettingsKeyPath,
                              {"WindowX", std::string("\x2a\x01\x00\x00", 4), REG_BINARY});
  EXPECT_EQ(0x12a, ReadSettingInt("WindowX", -7)) << "4 bytes of any type";
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kSettingsKeyPath,
                              {"WindowY", std::string(8, '\x01'), REG_BINARY});
  EXPECT_EQ(-7, ReadSettingInt("WindowY", -7)) << "does not fit in 4 bytes";

  // A negative value is stored as a REG_DWORD in two's complement: -2 becomes 0xFFFFFFFE.
  ASSERT_TRUE(WriteSettingInt("WindowWidth", -2));
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, &key));
  DWORD type = 0, value = 0, size = sizeof value;
  EXPECT_EQ(ERROR_SUCCESS,
            RegQueryValueExA(key, "WindowWidth", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size));
  RegCloseKey(key);
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
  EXPECT_EQ(0xFFFFFFFEu, value);
}

TEST(Settings, FirstStartLetsThePlatformPlaceTheWindowAndShowsLargeIcons) {
  RegistrySandbox sandbox;
  sandbox.AddEntries(gui::SmallCatalogue());
  GuiShell shell;
  ASSERT_TRUE(shell.Start());
  const RECT restored = RestoredRect();
  EXPECT_GT(restored.right - restored.left, 0);
  // With no stored place the platform picks the rectangle, so its width is positive and its left
  // is not kSettingDefault.
  EXPECT_NE(kSettingDefault, restored.left);
  EXPECT_EQ(LVS_ICON, UninstallList_GetStyle());
  EXPECT_TRUE(gui::MenuItemChecked(CMD_LARGE_ICONS));
  EXPECT_FALSE(gui::MenuItemChecked(CMD_SMALL_ICONS));
  EXPECT_FALSE(gui::MenuItemChecked(CMD_DETAILS_VIEW));
  // On a first start the task pane is shown as well.
  EXPECT_EQ(bTaskPaneVisible, 1);
}

TEST(Settings, ClosingMaximisedStoresTheRestoredRectangleForTheNextStart) {
  RegistrySandbox sandbox;
  sandbox.AddEntries(gui::SmallCatalogue());
  // These are stored before the start, so the first shell opens at 40,30, 640 by 480.
  StoreWindowSettings(40, 30, 640, 480);
  {
    GuiShell shell;
    ASSERT_TRUE(shell.Start());
    const RECT restored = RestoredRect();
    EXPECT_EQ(40, restored.left);
    EXPECT_EQ(30, restored.top);
    EXPECT_EQ(640, restored.right - restored.left);
    EXPECT_EQ(480, restored.bottom - restored.top);
    // Maximised, the window covers the screen, yet the rectangle stored on stop is the restored
    // one.
    ShowWindow(hWndMain, SW_MAXIMIZE);
    gui::PumpMessages();
    ASSERT_TRUE(IsZoomed(hWndMain));
    shell.Stop();
  }
  EXPECT_EQ(40, ReadSettingInt("WindowX", -1));
  EXPECT_EQ(30, ReadSettingInt("WindowY", -1));
  EXPECT_EQ(640, ReadSettingInt("WindowWidth", -1));
  EXPECT_EQ(480, ReadSettingInt("WindowHeight", -1));

  GuiShell again;
  ASSERT_TRUE(again.Start());
  // The next start opens at the stored place and not maximised, because only the restored
  // rectangle is kept.
  EXPECT_FALSE(IsZoomed(hWndMain)) << "maximised is not remembered";
  RECT window;
  GetWindowRect(hWndMain, &window);
  EXPECT_EQ(40, window.left);
  EXPECT_EQ(30, window.top);
  EXPECT_EQ(640, window.right - window.left);
  EXPECT_EQ(480, window.bottom - window.top);
}

TEST(Settings, StoredDetailsViewShowsColumnsOfThreeQuartersAndAQuarter) {
  RegistrySandbox sandbox;
  sandbox.AddEntries(gui::SmallCatalogue());
  // LVS_REPORT stored before the start opens the details view.
  WriteSettingInt("ViewStyle", LVS_REPORT);
  GuiShell shell;
  ASSERT_TRUE(shell.Start());
  EXPECT_EQ(LVS_REPORT, UninstallList_GetStyle());
  EXPECT_TRUE(gui::MenuItemChecked(CMD_DETAILS_VIEW));
  EXPECT_FALSE(gui::MenuItemChecked(CMD_LARGE_ICONS));
  RECT client;
  GetClientRect(hWndUninstallList, &client);
  ASSERT_GT(client.right, 100);
  // Both columns are cut from the list's client width and truncated by the cast: 600 pixels give
  // 450 and 150.
  EXPECT_EQ(static_cast<int>(client.right * 0.75), gui::ColumnWidth(0));
  EXPECT_EQ(static_cast<int>(client.right * 0.25), gui::ColumnWidth(1));
}
