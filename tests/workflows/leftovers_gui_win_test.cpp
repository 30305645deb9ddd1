// Leftovers as the user meets them: after the wizard's uninstall, through command 821, and back
// through the backup manager; every dialog answered through the dialog driver.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/leftover_set_win.h"
#include "catalogue/registry_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"
#include "workflows/leftover_scan_win.h"
#include "workflows/leftovers_dialog_win.h"

namespace {

// Settings key under HKCU that Prepare seeds with a value; the first test expects it listed as a
// leftover, removed, and then put back by the restore.
constexpr const char* kSettingsKey = "Software\\Granary\\Granary Recipe Box";

// One leftover row as the tests read it: the item's whole text, the text of the reason column, and
// whether its checkbox is ticked.
struct Row {
  std::string item, why;
  bool checked;
};

// An item's whole text, as its tooltip shows it (the row itself may show it cut in the middle).
std::string WholeText(HWND dialog, int row) {
  // Builds the LVN_GETINFOTIPA notification the list would send and delivers it to the dialog
  // itself, so the dialog's handler fills the buffer. If nothing handles it, the buffer stays ""
  // and an empty string is returned.
  char tip[1024] = "";
  NMLVGETINFOTIPA info = {};
  info.hdr.hwndFrom = GetDlgItem(dialog, IDC_LEFTOVER_LIST);
  info.hdr.idFrom = IDC_LEFTOVER_LIST;
  info.hdr.code = LVN_GETINFOTIPA;
  info.pszText = tip;
  info.cchTextMax = sizeof tip;
  info.iItem = row;
  SendMessageA(dialog, WM_NOTIFY, IDC_LEFTOVER_LIST, reinterpret_cast<LPARAM>(&info));
  return tip;
}

// Item text is taken from the tooltip rather than column 0, because column 0 may show the path cut
// in the middle; column 1 holds the reason.
std::vector<Row> LeftoverRows(DialogView& d) {
  HWND list = GetDlgItem(d.hwnd(), IDC_LEFTOVER_LIST);
  std::vector<Row> rows;
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    char why[1024] = "";
    ListView_GetItemText(list, i, 1, why, sizeof why);
    rows.push_back({WholeText(d.hwnd(), i), why, ListView_GetCheckState(list, i) != 0});
  }
  return rows;
}

// Each test starts with three uninstall entries, a seeded settings key and leftover places
// confined to the fixture's temporary folders.
class LeftoversGuiTest : public GuiFixture {
 protected:
  // Temporary folder used both as the backup directory and as the scan's own place.
  TempDir backups;
  // Granary's install folder; filled in by Prepare because it depends on the fixture's file root.
  std::string recipes;

  // Granary's uninstaller is the fake helper, given Granary's own entry path; the first test waits
  // for that entry to vanish after running it. Keeper keeps its folder and a real uninstall
  // command, and Plain has no install location at all.
  void Prepare() override {
    recipes = files.path() + "\\Program Files\\Granary";
    files.Touch("Program Files\\Granary\\recipes.db", "soup");
    files.Touch("Program Files\\Keeper\\keeper.exe", "MZ");
    sandbox.AddEntries({
        {"Granary",
         {{"DisplayName", "Granary Recipe Box"},
          {"Publisher", "Granary"},
          {"InstallLocation", recipes},
          {"UninstallString", "\"" + gui::HelperPath("fake_uninstaller.exe") + "\" \"" +
                                  sandbox.EntryPathForChildren("Granary") + "\""}}},
        {"Keeper",
         {{"DisplayName", "Keeper"},
          {"InstallLocation", files.path() + "\\Program Files\\Keeper"},
          {"UninstallString", "notepad.exe"}}},
        gui::Entry("Plain", "Plain App", "notepad.exe"),
    });
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kSettingsKey, {"Servings", "4"});
    LeftoverPlaces places;
    // Program Files under the fixture root is passed as guarded and the backup folder as own.
    places.guarded = {files.path() + "\\Program Files"};
    places.own = {backups.path()};
    LeftoverScan_SetPlacesForTests(&places);
    Backup_SetDirectoryForTests(backups.path().c_str());
  }
  // Base teardown runs first; then the scan places and the backup directory are reset to their
  // defaults with nullptr so no later test inherits them.
  void TearDown() override {
    GuiFixture::TearDown();
    LeftoverScan_SetPlacesForTests(nullptr);
    Backup_SetDirectoryForTests(nullptr);
  }

  // Selects the main list's row whose text equals name. A failed ASSERT here returns only from
  // this helper; the calling test goes on.
  void Select(const std::string& name) {
    const auto rows = gui::RowTexts();
    const auto at = std::find(rows.begin(), rows.end(), name);
    ASSERT_NE(rows.end(), at) << name;
    gui::SelectRow(static_cast<int>(at - rows.begin()));
  }
  // Any attributes at all mean the path exists, whether it is a file or a folder.
  bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
};

TEST_F(LeftoversGuiTest, AfterTheUninstallTheLeftoversAreOfferedAndRemovedIntoASet) {
  Select("Granary Recipe Box");
  {
    // The driver lives in its own block so it is gone before the backup manager's driver takes
    // over.
    DialogDriver driver;
    driver.Expect("Uninstall Program").Press(IDOK);
    driver.Expect("Uninstall Process in Progress")
        .Check([this](DialogView&) {
          // Waits up to 10000 ms for Granary's uninstall key to disappear before the progress
          // dialog is answered.
          EXPECT_TRUE(gui::WaitUntil(
              [this] {
                return !RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE,
                                                   std::string(kUninstallKeyPath) + "\\Granary");
              },
              10000));
        })
        .Press(IDOK);
    driver.Expect("Uninstall Process Finished").Press(IDOK);
    driver.Expect("Leftovers")
        .Check([this](DialogView& d) {
          const std::vector<Row> rows = LeftoverRows(d);
          ASSERT_EQ(2u, rows.size());
          EXPECT_EQ(recipes, rows[0].item);
          EXPECT_EQ("install location of Granary Recipe Box", rows[0].why);
          EXPECT_TRUE(rows[0].checked);
          EXPECT_EQ(std::string("HKCU\\") + kSettingsKey, rows[1].item);
          EXPECT_TRUE(rows[1].checked);
        })
        .Press(IDOK);
    // The second Leftovers dialog names the set the items were moved into, so its text is checked
    // against the only set that exists.
    driver.Expect("Leftovers")
        .WithText("2 items were moved into ")
        .Check([](DialogView& d) {
          const std::vector<std::string> sets = LeftoverSet_List();
          ASSERT_EQ(1u, sets.size());
          EXPECT_EQ("2 items were moved into " + sets[0] + ". View, Backups can put them back.",
                    d.MessageText());
        })
        .Press(IDOK);
    // The key press starts the uninstall; every expected dialog is answered while it runs, and
    // AllAnswered confirms that each one appeared.
    gui::PressKey('U', true);
    EXPECT_TRUE(driver.AllAnswered());
  }
  // Removal must have taken effect on disk and in the registry, with exactly one set left behind.
  EXPECT_FALSE(Exists(recipes));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, kSettingsKey));
  ASSERT_EQ(1u, LeftoverSet_List().size());

  // The backup manager lists the set as one row and restores it whole.
  DialogDriver manager;
  // The set shows as a single row named after the program plus "(leftovers)". The row is selected,
  // restored, and the list must then be empty before Cancel closes the manager.
  manager.Expect("Restore Backup")
      .Check([](DialogView& d) {
        HWND list = GetDlgItem(d.hwnd(), IDC_BACKUP_LIST);
        ASSERT_EQ(1, ListView_GetItemCount(list));
        char name[256] = "";
        ListView_GetItemText(list, 0, 0, name, sizeof name);
        EXPECT_STREQ("Granary Recipe Box (leftovers)", name);
        ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      })
      .Press(IDC_BACKUP_RESTORE)
      .Check(
          [](DialogView& d) { EXPECT_EQ(0, ListView_GetItemCount(GetDlgItem(d.hwnd(), IDC_BACKUP_LIST))); })
      .Press(IDCANCEL);
  manager.Expect("Restore Finished").WithText("Restored successfuly.").Press(IDOK);
  // Opening the manager by command lets the driver answer both dialogs set up above.
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(manager.AllAnswered());
  EXPECT_TRUE(Exists(recipes + "\\recipes.db"));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, kSettingsKey));
  EXPECT_TRUE(LeftoverSet_List().empty());
}

// Keeper is still installed (its uninstaller is there): what the search would find is shown, nothing
// checked, the dialog says why, Remove is disabled and Enter closes.
TEST_F(LeftoversGuiTest, CommandOnAnInstalledProgramShowsItUncheckedAndRemovesNothing) {
  Select("Keeper");
  // The command stays enabled for an installed program; only the outcome differs.
  EXPECT_FALSE(gui::MenuItemGrayed(CMD_FIND_LEFTOVERS));
  DialogDriver driver;
  driver.Expect("Leftovers")
      .Check([](DialogView& d) {
        const std::vector<Row> rows = LeftoverRows(d);
        ASSERT_EQ(2u, rows.size());  // its folder and its entry
        EXPECT_EQ("uninstall entry of Keeper", rows[1].why);
        // Nothing starts checked while the program is still installed.
        for (const Row& row : rows) EXPECT_FALSE(row.checked) << row.item;
        EXPECT_EQ("\"Keeper\" is still installed: uninstall it first. Nothing can be removed now.",
                  d.Text(IDC_LEFTOVER_NOTE));
        EXPECT_FALSE(d.IsEnabled(IDOK));
        // DM_GETDEFID returning IDCANCEL means Enter presses Close, not the disabled Remove.
        EXPECT_EQ(IDCANCEL, LOWORD(SendMessageA(d.hwnd(), DM_GETDEFID, 0, 0)));
        // Even a Remove that reaches the dialog removes nothing.
        ListView_SetCheckState(GetDlgItem(d.hwnd(), IDC_LEFTOVER_LIST), 0, TRUE);
        SendMessageA(d.hwnd(), WM_COMMAND, IDOK, 0);
      })
      .Press(IDCANCEL);
  gui::PressKey('L', true, true);
  EXPECT_TRUE(driver.AllAnswered());
  // Even after the forced Remove, the folder, the entry and the set list are untouched.
  EXPECT_TRUE(Exists(files.path() + "\\Program Files\\Keeper\\keeper.exe"));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Keeper"));
  EXPECT_TRUE(LeftoverSet_List().empty());
}

// The text as the list shows it, which may be cut with "...".
std::string TextOf(HWND list, int row) {
  char text[1024] = "";
  ListView_GetItemText(list, row, 0, text, sizeof text);
  return text;
}

// Measures text in the list's own font. The font is selected into the DC and the old object is put
// back before the DC is released.
int TextWidth(HWND list, const std::string& text) {
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
  SIZE size = {};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return size.cx;
}

// Converts a child's screen rectangle to dialog client coordinates; the RECT is passed as its two
// corner POINTs.
RECT ChildRect(HWND dialog, int id) {
  RECT rect = {};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Two items that differ only at the end of a long path: each shows its start and its end, cut in the
// middle to the column's width, with the whole path as its tooltip; the dialog can be made larger
// (never smaller than it opens), its list follows and then shows more of each path.
TEST_F(LeftoversGuiTest, LongPathsAreCutInTheMiddleAndTheDialogResizes) {
  // A shared long prefix, so the two items differ only in their file names.
  const std::string start =
      "C:\\Program Files\\Granary Recipe Box With A Rather Long Folder Name\\Shared Components\\"
      "Version 2006\\Kitchen Data\\Seasonal Collections\\";
  // Items are built directly and handed to Leftovers_ShowDialog, so no scan is involved.
  std::vector<LeftoverItem> items(2);
  items[0].path = start + "recipes-spring.db";
  items[1].path = start + "recipes-autumn.db";
  for (LeftoverItem& item : items) item.why = "install location of Granary Recipe Box";
  DialogDriver driver;
  driver.Expect("Leftovers")
      .Check([&items](DialogView& d) {
        HWND dialog = d.hwnd(), list = GetDlgItem(dialog, IDC_LEFTOVER_LIST);
        EXPECT_TRUE(GetWindowLongA(dialog, GWL_STYLE) & WS_THICKFRAME);
        // Hovering shows the tooltip; Wine draws none without a display, so its text is asked for.
        EXPECT_TRUE(ListView_GetExtendedListViewStyle(list) & LVS_EX_INFOTIP);
        EXPECT_NE(nullptr, ListView_GetToolTips(list));
        const std::string shownBefore[] = {TextOf(list, 0), TextOf(list, 1)};
        for (int row = 0; row < 2; ++row) {
          const std::string whole = items[row].path, shown = TextOf(list, row);
          ASSERT_NE(whole, shown);
          // For "...\\recipes-spring.db", the text before the dots must match the path's start,
          // and the text after them must be the path from its last backslash,
          // "\\recipes-spring.db".
          const std::size_t dots = shown.find("...");
          ASSERT_NE(std::string::npos, dots) << shown;
          EXPECT_EQ(whole.substr(0, dots), shown.substr(0, dots));
          EXPECT_EQ(whole.substr(whole.rfind('\\')), shown.substr(dots + 3));
          RECT label = {};
          ASSERT_TRUE(ListView_GetItemRect(list, row, &label, LVIR_LABEL));
          // The cut text must fit inside the row's label rectangle.
          EXPECT_LE(TextWidth(list, shown), label.right - label.left) << shown;
          EXPECT_EQ(whole, WholeText(dialog, row));
        }

        RECT window = {}, client = {};
        GetWindowRect(dialog, &window);
        GetClientRect(dialog, &client);
        const RECT listBefore = ChildRect(dialog, IDC_LEFTOVER_LIST),
                   closeBefore = ChildRect(dialog, IDCANCEL);
        MINMAXINFO limits = {};
        SendMessageA(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        // A minimum track size equal to the opening size means the dialog can grow but never
        // shrink below it.
        EXPECT_EQ(window.right - window.left, limits.ptMinTrackSize.x);
        EXPECT_EQ(window.bottom - window.top, limits.ptMinTrackSize.y);

        const int wider = 400, taller = 150;
        SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + wider,
                     window.bottom - window.top + taller, SWP_NOMOVE | SWP_NOZORDER);
        RECT grown = {};
        GetClientRect(dialog, &grown);
        // The frame keeps its thickness, so the client area grows by exactly the 400 added to the
        // window.
        ASSERT_EQ(client.right + wider, grown.right);
        const RECT listAfter = ChildRect(dialog, IDC_LEFTOVER_LIST);
        // The list keeps its top-left corner and stretches by the full 400 by 150.
        EXPECT_EQ(listBefore.left, listAfter.left);
        EXPECT_EQ(listBefore.top, listAfter.top);
        EXPECT_EQ(listBefore.right + wider, listAfter.right);
        EXPECT_EQ(listBefore.bottom + taller, listAfter.bottom);
        // Both buttons stay inside the grown client area and below the list.
        for (int button : {IDOK, IDCANCEL}) {
          const RECT rect = ChildRect(dialog, button);
          EXPECT_TRUE(Inside(rect, grown)) << button;
          EXPECT_GE(rect.top, listAfter.bottom) << button;
        }
        const RECT closeAfter = ChildRect(dialog, IDCANCEL);
        // Close moves with the bottom-right corner.
        EXPECT_EQ(closeBefore.right + wider, closeAfter.right);
        EXPECT_EQ(closeBefore.bottom + taller, closeAfter.bottom);
        // The wider column shows more of each path, still cut in the middle.
        for (int row = 0; row < 2; ++row) {
          EXPECT_GT(TextOf(list, row).size(), shownBefore[row].size());
          // More of each path is shown, but the cut still falls before "\\recipes-".
          EXPECT_NE(std::string::npos, TextOf(list, row).find("...\\recipes-")) << TextOf(list, row);
        }
      })
      .Press(IDCANCEL);
  // Closing the dialog with Cancel is expected to make it return 0.
  EXPECT_EQ(0, Leftovers_ShowDialog(hWndMain, "Granary Recipe Box", &items));
  EXPECT_TRUE(driver.AllAnswered());
}

TEST_F(LeftoversGuiTest, NothingFoundIsSaidAndNoSelectionGraysTheCommand) {
  Select("Plain App");
  {
    DialogDriver driver;
    // Still installed: its entry is shown, unchecked.
    driver.Expect("Leftovers").WithText("is still installed").Press(IDCANCEL);
    gui::SendCommand(CMD_FIND_LEFTOVERS);
    EXPECT_TRUE(driver.AllAnswered());
  }
  // With the entry deleted, nothing is left to find, so only the "No leftovers" message appears.
  sandbox.DeleteEntry("Plain");
  {
    DialogDriver driver;
    driver.Expect("Leftovers").WithText("No leftovers of Plain App were found.").Press(IDOK);
    gui::SendCommand(CMD_FIND_LEFTOVERS);
    EXPECT_TRUE(driver.AllAnswered());
  }
  // With no row selected, the command is grayed.
  gui::ClearSelection();
  EXPECT_TRUE(gui::MenuItemGrayed(CMD_FIND_LEFTOVERS));
}

}  // namespace
