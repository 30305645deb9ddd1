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
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"
#include "workflows/leftover_scan_win.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Granary\\Granary Recipe Box";

struct Row {
  std::string item, why;
  bool checked;
};

std::vector<Row> LeftoverRows(DialogView& d) {
  HWND list = GetDlgItem(d.hwnd(), IDC_LEFTOVER_LIST);
  std::vector<Row> rows;
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    char item[1024] = "", why[1024] = "";
    ListView_GetItemText(list, i, 0, item, sizeof item);
    ListView_GetItemText(list, i, 1, why, sizeof why);
    rows.push_back({item, why, ListView_GetCheckState(list, i) != 0});
  }
  return rows;
}

class LeftoversGuiTest : public GuiFixture {
 protected:
  TempDir backups;
  std::string recipes;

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
    places.guarded = {files.path() + "\\Program Files"};
    places.own = {backups.path()};
    LeftoverScan_SetPlacesForTests(&places);
    Backup_SetDirectoryForTests(backups.path().c_str());
  }
  void TearDown() override {
    GuiFixture::TearDown();
    LeftoverScan_SetPlacesForTests(nullptr);
    Backup_SetDirectoryForTests(nullptr);
  }

  void Select(const std::string& name) {
    const auto rows = gui::RowTexts();
    const auto at = std::find(rows.begin(), rows.end(), name);
    ASSERT_NE(rows.end(), at) << name;
    gui::SelectRow(static_cast<int>(at - rows.begin()));
  }
  bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
};

TEST_F(LeftoversGuiTest, AfterTheUninstallTheLeftoversAreOfferedAndRemovedIntoASet) {
  Select("Granary Recipe Box");
  {
    DialogDriver driver;
    driver.Expect("Uninstall Program").Press(IDOK);
    driver.Expect("Uninstall Process in Progress")
        .Check([this](DialogView&) {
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
    gui::PressKey('U', true);
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_FALSE(Exists(recipes));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, kSettingsKey));
  ASSERT_EQ(1u, LeftoverSet_List().size());

  // The backup manager lists the set as one row and restores it whole.
  DialogDriver manager;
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
  EXPECT_FALSE(gui::MenuItemGrayed(CMD_FIND_LEFTOVERS));
  DialogDriver driver;
  driver.Expect("Leftovers")
      .Check([](DialogView& d) {
        const std::vector<Row> rows = LeftoverRows(d);
        ASSERT_EQ(2u, rows.size());  // its folder and its entry
        EXPECT_EQ("uninstall entry of Keeper", rows[1].why);
        for (const Row& row : rows) EXPECT_FALSE(row.checked) << row.item;
        EXPECT_EQ("\"Keeper\" is still installed: uninstall it first. Nothing can be removed now.",
                  d.Text(IDC_LEFTOVER_NOTE));
        EXPECT_FALSE(d.IsEnabled(IDOK));
        EXPECT_EQ(IDCANCEL, LOWORD(SendMessageA(d.hwnd(), DM_GETDEFID, 0, 0)));
        // Even a Remove that reaches the dialog removes nothing.
        ListView_SetCheckState(GetDlgItem(d.hwnd(), IDC_LEFTOVER_LIST), 0, TRUE);
        SendMessageA(d.hwnd(), WM_COMMAND, IDOK, 0);
      })
      .Press(IDCANCEL);
  gui::PressKey('L', true, true);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Exists(files.path() + "\\Program Files\\Keeper\\keeper.exe"));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Keeper"));
  EXPECT_TRUE(LeftoverSet_List().empty());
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
  sandbox.DeleteEntry("Plain");
  {
    DialogDriver driver;
    driver.Expect("Leftovers").WithText("No leftovers of Plain App were found.").Press(IDOK);
    gui::SendCommand(CMD_FIND_LEFTOVERS);
    EXPECT_TRUE(driver.AllAnswered());
  }
  gui::ClearSelection();
  EXPECT_TRUE(gui::MenuItemGrayed(CMD_FIND_LEFTOVERS));
}

}  // namespace
