// Leftover sets in the backup manager: a set whose manifest was cut or altered is listed by its
// folder's name, its Restore says that nothing was restored, and Delete removes it whole.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/leftover_set_win.h"
#include "resources/resource.h"
#include "tests/support/backup_list_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"

namespace {

// Caption of the backup manager dialog; the driver waits for a window with this caption.
constexpr const char* kCaption = "Restore Backup";

class LeftoverSetManagerTest : public GuiFixture {
 protected:
  // Built from the base fixture's scratch folder, so every test gets its own backups folder.
  std::string directory = files.path() + "\\backups";
  void Prepare() override {
    GuiFixture::Prepare();
    // Set after the base preparation, so the manager reads sets from the scratch folder only.
    Backup_SetDirectoryForTests(directory.c_str());
  }
  void TearDown() override {
    GuiFixture::TearDown();
    // Reset after the base teardown, so later tests fall back to the normal backups folder.
    Backup_SetDirectoryForTests(nullptr);
  }
};

}  // namespace

TEST_F(LeftoverSetManagerTest, ADamagedSetIsListedNeverRestoredAndDeletedWhole) {
  const std::string program = files.Touch("Sketchpad\\sketch.exe", "MZ sketch");
  LeftoverItem item;
  item.kind = LeftoverKind::kFolder;
  item.path = files.path() + "\\Sketchpad";
  std::string set, report;
  ASSERT_TRUE(LeftoverSet_Create("Sketchpad", {item}, &set, &report)) << report;
  // Cut short by a copy that stopped, say: the end line is gone.
  HANDLE manifest = CreateFileA((set + "\\manifest.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, manifest);
  // Moves ten bytes back from the end; SetEndOfFile then cuts the manifest there.
  SetFilePointer(manifest, -10, nullptr, FILE_END);
  SetEndOfFile(manifest);
  CloseHandle(manifest);
  // The set's folder name, e.g. "...\backups\X" gives "X"; a damaged set is listed under it.
  const std::string name = set.substr(set.rfind('\\') + 1);

  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([&](DialogView& d) {
        EXPECT_EQ(std::vector<std::string>{name + " (damaged leftovers)"}, BackupList_Rows(d));
        BackupList_Select(d, 0);
      })
      .Press(IDC_BACKUP_RESTORE)
      .Check([&](DialogView& d) {
        // The refused restore keeps the row, and sketch.exe stays inside the set.
        EXPECT_EQ(1u, BackupList_Rows(d).size());
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(program.c_str()));
        BackupList_Select(d, 0);
      })
      .Press(IDC_BACKUP_DELETE)
      .Check([&](DialogView& d) { EXPECT_TRUE(BackupList_Rows(d).empty()); })
      .Press(IDCANCEL);
  // Raised by the Restore press; answered with OK.
  driver.Expect("Error").WithText("is damaged or was altered: nothing was restored").Press(IDOK);
  // Raised by the Delete press; Yes lets the deletion go ahead.
  driver.Expect("Confirm Delete").WithText("delete the selected leftovers").Press(IDYES);
  // The expectations above are only checked once this command opens the manager.
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
  // Delete removed the set's whole folder, not just its list row.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(set.c_str()));
}
