/*
 * Drives the program list through the main window as the user would, on the fixture's catalogue of
 * Alpha Tools, beta Player, Gamma Suite and delta. Header clicks, right clicks and custom-draw
 * counting are done by building list-view notifications or hooking the messages the list sends to
 * its parent. Rows are matched to catalogue items through the item id each row carries, and
 * UninstallList_GetItem or the sorted items are then read to check icon paths, selection and
 * suspicious marks. The icon tests compare image-list counts before and after a refresh to prove
 * how many extractions happened. The icon tests also read items rather than row images where
 * reading an image would itself resolve the icon.
 */
#include "shell/uninstall_list_rows_win.h"
#include "shell/uninstall_listview_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "app/commands_win.h"
#include "app/main_window_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"

namespace {

using UninstallListViewTest = GuiFixture;

// Returns the first row whose text matches exactly, case included, or nullptr when none does.
const gui::ListRow* RowNamed(const std::vector<gui::ListRow>& rows, const std::string& name) {
  for (const gui::ListRow& row : rows)
    if (row.text == name) return &row;
  return nullptr;
}

// Fakes a header click by sending LVN_COLUMNCLICK straight to the main window, the parent that
// handles list notifications. iItem is -1 as for a real header click, and iSubItem picks the
// column: 0 is Application and 1 is Size.
void ClickColumn(int column) {
  NMLISTVIEW click = {};
  click.hdr.hwndFrom = hWndUninstallList;
  click.hdr.idFrom = IDC_UNINSTALL_LIST;
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = column;
  SendMessageA(hWndMain, WM_NOTIFY, IDC_UNINSTALL_LIST, reinterpret_cast<LPARAM>(&click));
}

// Number of NM_CUSTOMDRAW notifications from the list view seen by the hook; the test zeroes it
// before installing the hook.
int customDraws;
// WH_CALLWNDPROC procedure: lParam points at a CWPSTRUCT describing each sent message before its
// window receives it. Only WM_NOTIFY from the list view with code NM_CUSTOMDRAW is counted.
LRESULT CALLBACK CountCustomDraw(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_NOTIFY &&
      reinterpret_cast<const NMHDR*>(call->lParam)->hwndFrom == hWndUninstallList &&
      reinterpret_cast<const NMHDR*>(call->lParam)->code == static_cast<UINT>(NM_CUSTOMDRAW))
    ++customDraws;
  // Passing every call on keeps the hook from changing what the windows receive.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// LVM_GETITEMRECT reads which part to measure from rect.left (here LVIR_LABEL) and writes the
// rectangle back into the same struct; the centre of that label is a point that surely hits the
// row.
POINT RowCentre(int row) {
  RECT r = {};
  r.left = LVIR_LABEL;
  SendMessageA(hWndUninstallList, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

// Each row's item id must lead back to an item whose display name is the row text, and the state
// image is 1 exactly when the item is marked suspicious.
TEST_F(UninstallListViewTest, RowsCarryIconsStateImagesAndItemIds) {
  const std::vector<gui::ListRow> rows = gui::ListRowsWithIcons();
  ASSERT_EQ(4u, rows.size());
  for (const gui::ListRow& row : rows) {
    const UninstallItem* item = UninstallList_GetItem(row.itemId);
    ASSERT_NE(nullptr, item) << row.text;
    EXPECT_EQ(row.text, item->tcsDisplayName);
    EXPECT_EQ(item->bSuspicious ? 1 : 0, row.stateImage) << row.text;
  }
  const gui::ListRow* gamma = RowNamed(rows, "Gamma Suite");
  ASSERT_NE(nullptr, gamma);
  EXPECT_EQ(1, gamma->stateImage) << "its uninstaller is missing: the warning triangle";
  EXPECT_EQ(kImageGenericProgram, gamma->image) << "no icon: the generic program icon";
  EXPECT_EQ(0, RowNamed(rows, "Alpha Tools")->stateImage);

  // Programs' icons come after the three fixed images and one index serves both lists.
  std::vector<int> images;
  for (const char* name : {"Alpha Tools", "beta Player", "delta"})
    images.push_back(RowNamed(rows, name)->image);
  // Indices 0 to 2 are the fixed images, so every program icon is at 3 or above. Sorting and then
  // finding no equal neighbours proves the three rows got three different images.
  for (int image : images) EXPECT_GE(image, 3);
  std::sort(images.begin(), images.end());
  EXPECT_EQ(images.end(), std::adjacent_find(images.begin(), images.end()));
  EXPECT_EQ(ImageList_GetImageCount(hLargeImgList), ImageList_GetImageCount(hSmallImgList));
  // Six images: the three fixed ones plus one for each of Alpha Tools, beta Player and delta,
  // since Gamma Suite uses the generic image.
  EXPECT_EQ(6, ImageList_GetImageCount(hLargeImgList));
  EXPECT_EQ(2, ImageList_GetImageCount(hStateImgList));
  // The same large, small and state lists must be the ones attached to the list view for its three
  // image slots.
  EXPECT_EQ(hLargeImgList, ListView_GetImageList(hWndUninstallList, LVSIL_NORMAL));
  EXPECT_EQ(hSmallImgList, ListView_GetImageList(hWndUninstallList, LVSIL_SMALL));
  EXPECT_EQ(hStateImgList, ListView_GetImageList(hWndUninstallList, LVSIL_STATE));
}

// Size text is produced when the list asks for it, from 64-bit byte counts. 5.0 GB is beyond what
// a 32-bit count holds, and a program with no size shows an empty cell.
TEST_F(UninstallListViewTest, SizeColumnIsProducedOnRequestFrom64BitSizes) {
  const std::vector<gui::ListRow> rows = gui::ListRows();
  EXPECT_EQ("2.0 MB", RowNamed(rows, "Alpha Tools")->sizeText);
  EXPECT_EQ("500 Bytes", RowNamed(rows, "beta Player")->sizeText);
  EXPECT_EQ("5.0 GB", RowNamed(rows, "delta")->sizeText);
  EXPECT_EQ("", RowNamed(rows, "Gamma Suite")->sizeText);
}

// Neither header shows a triangle before the first click.
TEST_F(UninstallListViewTest, ColumnClicksSortAndMoveTheTriangle) {
  UninstallList_SetStyle(LVS_REPORT);
  EXPECT_EQ(-1, gui::HeaderImage(0));
  EXPECT_EQ(-1, gui::HeaderImage(1));

  // A first click on a column always shows kImageSortDown. For Size that order is largest first;
  // for Application it is A to Z.
  ClickColumn(1);  // Size: largest first, the down triangle on "Size"
  EXPECT_EQ((std::vector<std::string>{"delta", "Alpha Tools", "beta Player", "Gamma Suite"}),
            gui::RowTexts());
  EXPECT_EQ(kImageSortDown, gui::HeaderImage(1));
  EXPECT_EQ(-1, gui::HeaderImage(0));

  ClickColumn(1);  // again: smallest first, the up triangle
  // Gamma Suite has no size, so it sorts as the smallest.
  EXPECT_EQ((std::vector<std::string>{"Gamma Suite", "beta Player", "Alpha Tools", "delta"}),
            gui::RowTexts());
  EXPECT_EQ(kImageSortUp, gui::HeaderImage(1));

  ClickColumn(0);  // Application: A to Z, the triangle moves
  EXPECT_EQ(gui::kSmallCatalogueNames, gui::RowTexts());
  EXPECT_EQ(kImageSortDown, gui::HeaderImage(0));
  EXPECT_EQ(-1, gui::HeaderImage(1));
  // After the first click on Application, the remembered sort is column 0 with bSortAscending 1,
  // even though the header shows the down triangle.
  EXPECT_EQ(0, nLastSortColumn);
  EXPECT_EQ(1, bSortAscending);

  ClickColumn(0);
  // Names sort without regard to case: beta Player stays between Alpha Tools and delta in both
  // directions.
  EXPECT_EQ((std::vector<std::string>{"Gamma Suite", "delta", "beta Player", "Alpha Tools"}),
            gui::RowTexts());
  EXPECT_EQ(kImageSortUp, gui::HeaderImage(0));
}

// With Size sorting active, a refresh brings in a 6 GB program at the top, so reloaded rows are
// re-sorted by the remembered column and direction.
TEST_F(UninstallListViewTest, RefreshKeepsTheColumnOrder) {
  ClickColumn(1);
  sandbox.AddEntry(gui::Entry("Huge", "Huge", "notepad.exe"));
  // The size comes from the cache record bytes. 6 × 1024³ bytes is larger than delta's 5.0 GB, so
  // Huge leads.
  sandbox.SetArpRecordBytes("Huge", RegistrySandbox::ArpRecordBytes({6LL * 1024 * 1024 * 1024, ""}));
  gui::SendCommand(CMD_REFRESH_LIST);
  EXPECT_EQ((std::vector<std::string>{"Huge", "delta", "Alpha Tools", "beta Player", "Gamma Suite"}),
            gui::RowTexts());
}

// Two clicks leave Size sorted smallest first (bSortAscending 0). Switching to the list view
// resets the remembered state to column 0 ascending but leaves the rows in their current order.
TEST_F(UninstallListViewTest, ViewCommandsSwitchStyleRadioMarkAndResetTheSortState) {
  ClickColumn(1);
  ClickColumn(1);
  ASSERT_EQ(0, bSortAscending);
  const std::vector<std::string> sorted = gui::RowTexts();

  gui::SendCommand(CMD_SMALL_ICONS);
  EXPECT_EQ(LVS_LIST, UninstallList_GetStyle());
  // The window's own style bits, masked with LVS_TYPEMASK, must agree with what
  // UninstallList_GetStyle reports.
  EXPECT_EQ(LVS_LIST, GetWindowLongA(hWndUninstallList, GWL_STYLE) & LVS_TYPEMASK);
  EXPECT_TRUE(gui::MenuItemChecked(CMD_SMALL_ICONS));
  EXPECT_FALSE(gui::MenuItemChecked(CMD_LARGE_ICONS));
  EXPECT_EQ(0, nLastSortColumn);
  EXPECT_EQ(1, bSortAscending);
  EXPECT_EQ(sorted, gui::RowTexts()) << "the rows are not re-sorted";

  gui::SendCommand(CMD_LARGE_ICONS);
  EXPECT_EQ(LVS_ICON, UninstallList_GetStyle());
  EXPECT_TRUE(gui::MenuItemChecked(CMD_LARGE_ICONS));
  EXPECT_FALSE(gui::MenuItemChecked(CMD_SMALL_ICONS));
  EXPECT_FALSE(gui::MenuItemChecked(CMD_DETAILS_VIEW));
}

// Details brings the columns back from any other view, and keeps a sort made there.
TEST_F(UninstallListViewTest, DetailsCommandShowsTheColumnsAgainAndKeepsTheSort) {
  gui::SendCommand(CMD_DETAILS_VIEW);
  EXPECT_EQ(LVS_REPORT, UninstallList_GetStyle());
  EXPECT_TRUE(gui::MenuItemChecked(CMD_DETAILS_VIEW));
  EXPECT_FALSE(gui::MenuItemChecked(CMD_LARGE_ICONS));
  EXPECT_FALSE(gui::MenuItemChecked(CMD_SMALL_ICONS));
  RECT client;
  GetClientRect(hWndUninstallList, &client);
  // In details view the Size column takes a quarter of the client width, truncated by the int
  // cast.
  EXPECT_EQ(static_cast<int>(client.right * 0.25), gui::ColumnWidth(1));
  EXPECT_EQ("5.0 GB", RowNamed(gui::ListRows(), "delta")->sizeText);

  ClickColumn(1);
  const std::vector<std::string> bySize = gui::RowTexts();
  // Choosing details while already in it keeps both the remembered Size column and the row order.
  gui::SendCommand(CMD_DETAILS_VIEW);
  EXPECT_EQ(1, nLastSortColumn);
  EXPECT_EQ(bySize, gui::RowTexts());

  gui::SendCommand(CMD_SMALL_ICONS);
  EXPECT_FALSE(gui::MenuItemChecked(CMD_DETAILS_VIEW));
  // The keyboard route back to details moves the menu's radio mark just as the menu command does.
  gui::PressKey('3', true);
  EXPECT_EQ(LVS_REPORT, UninstallList_GetStyle());
  EXPECT_TRUE(gui::MenuItemChecked(CMD_DETAILS_VIEW));
}

// Keys 1, 2 and 3, each pressed with the same flag, select large icons, list and details in turn.
TEST_F(UninstallListViewTest, KeyboardShortcutsSwitchTheView) {
  gui::PressKey('2', true);
  EXPECT_EQ(LVS_LIST, UninstallList_GetStyle());
  gui::PressKey('1', true);
  EXPECT_EQ(LVS_ICON, UninstallList_GetStyle());
  gui::PressKey('3', true);
  EXPECT_EQ(LVS_REPORT, UninstallList_GetStyle());
}

TEST_F(UninstallListViewTest, DetailsColumnsFollowTheWidth) {
  UninstallList_SetStyle(LVS_REPORT);
  // At each width the columns split client.right three to one, each share truncated on its own.
  // For example, a client width of 400 gives 300 and 100.
  for (int width : {640, 413}) {
    SetWindowPos(hWndMain, nullptr, 0, 0, width, 400, SWP_NOZORDER | SWP_NOMOVE);
    // Messages are pumped so the size change has been handled before the widths are read.
    gui::PumpMessages();
    RECT client;
    GetClientRect(hWndUninstallList, &client);
    EXPECT_EQ(static_cast<int>(client.right * 3.0 * 0.25), gui::ColumnWidth(0)) << width;
    EXPECT_EQ(static_cast<int>(client.right * 0.25), gui::ColumnWidth(1)) << width;
  }
  // Titles are read back with LVM_GETCOLUMNA into a 32-byte buffer, and the same struct is reused
  // for column 1.
  char title[32] = "";
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT;
  column.pszText = title;
  column.cchTextMax = sizeof title;
  SendMessageA(hWndUninstallList, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  EXPECT_STREQ("Application", title);
  SendMessageA(hWndUninstallList, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
  EXPECT_STREQ("Size", title);
}

// The fixture starts with the first row selected. The selection calls take and give item ids, not
// row indexes.
TEST_F(UninstallListViewTest, SelectionIsReadAndSetByItemId) {
  const std::vector<gui::ListRow> rows = gui::ListRows();
  EXPECT_EQ(rows[0].itemId, UninstallList_GetWindowSel());

  UninstallList_SetWindowSel(rows[2].itemId);
  EXPECT_EQ(rows[2].itemId, UninstallList_GetWindowSel());
  EXPECT_TRUE(gui::ListRows()[2].focused);
  EXPECT_EQ(rows[2].itemId, nCurrentSelection) << "the selection change reached the commands";

  // An id that no row carries changes nothing: the earlier selection stays.
  UninstallList_SetWindowSel(12345);  // no row carries it
  EXPECT_EQ(rows[2].itemId, UninstallList_GetWindowSel());

  // With nothing selected, both the list's answer and nCurrentSelection are -1.
  gui::ClearSelection();
  EXPECT_EQ(-1, UninstallList_GetWindowSel());
  EXPECT_EQ(-1, nCurrentSelection);
}

// Sixty extra rows in a 300-pixel-high window put the last row far below the view. After it is
// selected, its bounds must lie wholly inside the client area, not merely overlap it.
TEST_F(UninstallListViewTest, SetWindowSelScrollsTheRowFullyIntoView) {
  for (int i = 0; i < 60; ++i) {
    char key[16];
    wsprintfA(key, "Z%02d", i);
    sandbox.AddEntry(gui::Entry(key, key));
  }
  gui::SendCommand(CMD_REFRESH_LIST);
  UninstallList_SetStyle(LVS_REPORT);
  SetWindowPos(hWndMain, nullptr, 0, 0, 500, 300, SWP_NOZORDER | SWP_NOMOVE);
  gui::PumpMessages();
  const std::vector<gui::ListRow> rows = gui::ListRows();
  UninstallList_SetWindowSel(rows.back().itemId);
  // {LVIR_BOUNDS} sets only left, which LVM_GETITEMRECT reads as the part to measure; client is
  // filled by GetClientRect.
  RECT row = {LVIR_BOUNDS}, client;
  SendMessageA(hWndUninstallList, LVM_GETITEMRECT, rows.size() - 1, reinterpret_cast<LPARAM>(&row));
  GetClientRect(hWndUninstallList, &client);
  EXPECT_GE(row.top, 0);
  EXPECT_LE(row.bottom, client.bottom);
}

// Each of the two actions opens the wizard, so two dialogs are expected and cancelled;
// spy.commands collects the command ids that reach the main window.
TEST_F(UninstallListViewTest, DoubleClickAndEnterIssueTheUninstallCommand) {
  gui::WindowSpy spy;
  DialogDriver driver;  // each starts the wizard on its first page
  driver.Expect("Uninstall Program").Press(IDCANCEL);
  driver.Expect("Uninstall Program").Press(IDCANCEL);
  const POINT at = RowCentre(1);
  // The double click is sent at the second row's label centre so that it lands on a row and not on
  // empty space.
  SendMessageA(hWndUninstallList, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  gui::PumpMessages();
  EXPECT_EQ(std::vector<int>{CMD_UNINSTALL_APPLICATION}, spy.commands);

  spy.commands.clear();
  // Enter goes to the window with the focus, so the list is focused before the key is pressed.
  SetFocus(hWndUninstallList);
  gui::PressKey(VK_RETURN);
  EXPECT_EQ(std::vector<int>{CMD_UNINSTALL_APPLICATION}, spy.commands);
  EXPECT_TRUE(driver.AllAnswered());
}

// An NM_RCLICK with iItem -1, meaning empty space, still pops up the main menu's second submenu,
// whose first entry is the uninstall command.
TEST_F(UninstallListViewTest, RightClickShowsTheActionsMenuEvenOffTheRows) {
  gui::WindowSpy spy;
  NMITEMACTIVATE click = {};
  click.hdr.hwndFrom = hWndUninstallList;
  click.hdr.idFrom = IDC_UNINSTALL_LIST;
  click.hdr.code = NM_RCLICK;
  click.iItem = -1;  // no row there
  click.ptAction = {300, 200};
  SendMessageA(hWndMain, WM_NOTIFY, IDC_UNINSTALL_LIST, reinterpret_cast<LPARAM>(&click));
  ASSERT_EQ(1u, spy.popups.size());
  EXPECT_EQ(GetSubMenu(hMenuMain, 1), spy.popups[0].menu);
  EXPECT_EQ(CMD_UNINSTALL_APPLICATION, spy.popups[0].ids.at(0));
}

// Removing the unselected second row keeps the first one selected. Removing the selected row
// clears the selection and disables the uninstall menu item and the delete toolbar button.
TEST_F(UninstallListViewTest, RemovedItemLosesItsRowAndItsSelection) {
  const std::vector<gui::ListRow> rows = gui::ListRows();
  UninstallList_RemoveItem(rows[1].itemId);
  EXPECT_EQ((std::vector<std::string>{"Alpha Tools", "delta", "Gamma Suite"}), gui::RowTexts());
  EXPECT_EQ(rows[0].itemId, nCurrentSelection) << "another row's removal keeps the selection";

  UninstallList_RemoveItem(rows[0].itemId);  // the selected one
  EXPECT_EQ(-1, UninstallList_GetWindowSel());
  EXPECT_EQ(-1, nCurrentSelection);
  EXPECT_TRUE(gui::MenuItemGrayed(CMD_UNINSTALL_APPLICATION));
  EXPECT_FALSE(gui::ToolbarButtonEnabled(CMD_DELETE_FROM_LIST));
}

// Two programs naming the same file and index add exactly one image across the refresh that brings
// them in, and both rows show it.
TEST_F(UninstallListViewTest, RowsWithTheSameIconShareOneImage) {
  const std::string icons = gui::HelperPath("icon_sample.exe");
  for (const char* key : {"Same1", "Same2"}) {
    EntrySpec entry = gui::Entry(key, key);
    entry.values.push_back({"DisplayIcon", icons + ",2"});
    sandbox.AddEntry(entry);
  }
  gui::ListRowsWithIcons();  // the first screen's icons are in
  // The count is taken after the first screen's icons are in, so only the refresh's own
  // extractions are counted.
  const int imagesBefore = ImageList_GetImageCount(hLargeImgList);
  gui::SendCommand(CMD_REFRESH_LIST);
  const std::vector<gui::ListRow> rows = gui::ListRowsWithIcons();
  const gui::ListRow* one = RowNamed(rows, "Same1");
  const gui::ListRow* two = RowNamed(rows, "Same2");
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->image, two->image);
  EXPECT_GE(one->image, 3);
  EXPECT_EQ(imagesBefore + 1, ImageList_GetImageCount(hLargeImgList));
  for (const gui::ListRow* row : {one, two}) {
    const UninstallItem* item = UninstallList_GetItem(row->itemId);
    ASSERT_NE(nullptr, item->tcsIconPath);
    EXPECT_EQ(icons, item->tcsIconPath) << "each item keeps its own copy of the icon file";
  }
  // The pointers differ while the texts match, so each item owns a separate string.
  EXPECT_NE(UninstallList_GetItem(one->itemId)->tcsIconPath, UninstallList_GetItem(two->itemId)->tcsIconPath);
}

// The first refresh finds no file and shows the generic image. After the file is copied in, the
// next refresh must find it, so a failed lookup is not carried from one refresh into the next.
TEST_F(UninstallListViewTest, AnIconFileThatAppearsLaterIsSeenByTheNextRefresh) {
  const std::string later = files.File("later.exe");
  EntrySpec first = gui::Entry("Early", "Early");
  first.values.push_back({"DisplayIcon", later + ",1"});
  sandbox.AddEntry(first);
  gui::SendCommand(CMD_REFRESH_LIST);
  EXPECT_EQ(kImageGenericProgram, RowNamed(gui::ListRowsWithIcons(), "Early")->image);

  ASSERT_TRUE(CopyFileA(gui::HelperPath("icon_sample.exe").c_str(), later.c_str(), FALSE));
  EntrySpec second = gui::Entry("Late", "Late");
  second.values.push_back({"DisplayIcon", later + ",1"});
  sandbox.AddEntry(second);
  gui::SendCommand(CMD_REFRESH_LIST);
  EXPECT_GE(RowNamed(gui::ListRowsWithIcons(), "Late")->image, 3);
  EXPECT_STREQ(later.c_str(), UninstallList_GetItem(RowNamed(gui::ListRows(), "Late")->itemId)->tcsIconPath);
}

// Forty more rows give 44 in all. In icon view each row's position must follow the previous one in
// reading order, comparing y first and then x, and no two rows may stand on one spot.
TEST_F(UninstallListViewTest, LoadedRowsAreArrangedAndDrawn) {
  for (int i = 0; i < 40; ++i)
    sandbox.AddEntry(gui::Entry("Bulk" + std::to_string(i), "Bulk " + std::to_string(i)));
  gui::SendCommand(CMD_REFRESH_LIST);
  const int count = ListView_GetItemCount(hWndUninstallList);
  ASSERT_EQ(44, count);
  std::vector<std::pair<int, int>> positions;
  for (int i = 0; i < count; ++i) {
    POINT at = {};
    ListView_GetItemPosition(hWndUninstallList, i, &at);
    positions.emplace_back(at.x, at.y);
  }
  // In name order, row after row: each row stands after the one before it, in reading order.
  for (int i = 1; i < count; ++i)
    EXPECT_TRUE(std::make_pair(positions[i - 1].second, positions[i - 1].first) <
                std::make_pair(positions[i].second, positions[i].first))
        << "row " << i << " stands before row " << i - 1;
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(positions.end(), std::adjacent_find(positions.begin(), positions.end()))
      << "no two rows on one spot";
  // Drawing is back on: painting the list view draws its rows (it announces that to its parent).
  customDraws = 0;
  // The hook is installed for this thread only, where the list and its parent live; it is removed
  // again before the count is checked.
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CountCustomDraw, nullptr, GetCurrentThreadId());
  // InvalidateRect followed by UpdateWindow makes the paint happen at once, while the hook is
  // still in place.
  InvalidateRect(hWndUninstallList, nullptr, TRUE);
  UpdateWindow(hWndUninstallList);
  UnhookWindowsHookEx(hook);
  EXPECT_GT(customDraws, 0);
}

namespace {

// True when any part of the row's bounds overlaps the list's client area.
bool RowOnScreen(int row) {
  RECT client, r = {};
  GetClientRect(hWndUninstallList, &client);
  r.left = LVIR_BOUNDS;
  SendMessageA(hWndUninstallList, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
  RECT overlap;
  return IntersectRect(&overlap, &r, &client) != FALSE;
}

// Walks the nNumApps sorted items by display name and returns the first match, or nullptr.
const UninstallItem* ItemNamed(const std::string& name) {
  for (int i = 0; i < nNumApps; ++i)
    if (UninstallList_GetSortedItem(i)->tcsDisplayName == name) return UninstallList_GetSortedItem(i);
  return nullptr;
}

// The row of a program, found without reading the rows' images (which would resolve them).
int RowIndexNamed(const std::string& name) {
  LVFINDINFOA find = {};
  find.flags = LVFI_PARAM;
  // LVFI_PARAM matches the row whose lParam is the item's id; a start of -1 searches from the
  // first row, and -1 comes back if no row carries the id.
  find.lParam = ItemNamed(name)->nItemId;
  return static_cast<int>(SendMessageA(hWndUninstallList, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(&find)));
}

}  // namespace

// Icons are extracted for the rows the list view draws, once they arrive from the worker, not for
// every row loaded: a row far below the visible part has no icon looked up until it is drawn or asked
// for.
TEST_F(UninstallListViewTest, OnlyDrawnRowsHaveTheirIconsLookedUp) {
  const std::string icons = gui::HelperPath("icon_sample.exe");
  // The 300 rows cycle through the sample's three icons by i % 3, so Lazy002 and Lazy299 both use
  // index 2 (299 % 3 = 2).
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Lazy%03d", i);
    EntrySpec entry = gui::Entry(name, name);
    entry.values.push_back({"DisplayIcon", icons + "," + std::to_string(i % 3)});
    sandbox.AddEntry(entry);
  }
  gui::ListRowsWithIcons();  // the first screen's icons are in
  const int imagesBefore = ImageList_GetImageCount(hLargeImgList);
  // Refreshing, then showing and repainting at once, makes the visible rows ask for their icons;
  // WaitUntil then waits until the icon work reports it is done.
  gui::SendCommand(CMD_REFRESH_LIST);
  ShowWindow(hWndMain, SW_SHOWNORMAL);
  InvalidateRect(hWndUninstallList, nullptr, TRUE);
  UpdateWindow(hWndUninstallList);
  ASSERT_TRUE(gui::WaitUntil([] { return !UninstallList_IconsLoading(); }));

  const int first = RowIndexNamed("Lazy000");
  const int last = RowIndexNamed("Lazy299");
  // The first row must be visible and the last must not be; otherwise the checks below could not
  // tell drawn rows from undrawn ones.
  ASSERT_TRUE(RowOnScreen(first));
  ASSERT_FALSE(RowOnScreen(last));
  // Looked at through the items (reading a row's image would ask for it and so resolve it).
  const UninstallItem* drawn = ItemNamed("Lazy000");
  const UninstallItem* below = ItemNamed("Lazy299");
  ASSERT_TRUE(drawn && below);
  EXPECT_STREQ(icons.c_str(), drawn->tcsIconPath) << "a drawn row has its icon";
  EXPECT_EQ(nullptr, below->tcsIconPath) << "a row never drawn has none looked up yet";
  // Only the three icon locations were extracted, once each, however many rows share them.
  EXPECT_EQ(imagesBefore + 3, ImageList_GetImageCount(hLargeImgList));
  const int lastId = below->nItemId;

  // Asked for (as drawing, or a feature that needs every icon file, would), it gets the same image as
  // the drawn rows that share its location, without another extraction.
  UninstallList_ResolveIcons();
  EXPECT_STREQ(icons.c_str(), UninstallList_GetItem(lastId)->tcsIconPath);
  const std::vector<gui::ListRow> rows = gui::ListRows();
  // Row indexes come from RowIndexNamed. Both rows use location ,2, so they must point at one
  // image.
  EXPECT_EQ(rows[RowIndexNamed("Lazy002")].image, rows[last].image) << "Lazy002 and Lazy299 share ,2";
  // Still three images above the earlier count, so resolving the remaining rows extracted nothing
  // new.
  EXPECT_EQ(imagesBefore + 3, ImageList_GetImageCount(hLargeImgList));
}
