// Traces in the backup manager: listed as "<name> (trace)", never restored or exported, deleted only
// after the user says yes.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/trace_store_win.h"
#include "resources/resource.h"
#include "tests/support/backup_list_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"

namespace {

// Takes the control's handle from the live dialog and turns the platform BOOL into a plain bool,
// so a disabled button reads false.
bool Enabled(const DialogView& dialog, int control) {
  return IsWindowEnabled(GetDlgItem(dialog.hwnd(), control)) != FALSE;
}

class TraceManagerTest : public GuiFixture {
 protected:
  // A subfolder of the fixture's temporary files, so the backups this test writes stay apart from
  // any others; the test itself creates it before writing.
  std::string directory = files.path() + "\\backups";
  void Prepare() override {
    GuiFixture::Prepare();
    // Runs after the base Prepare so the backup code looks in this folder from the first dialog
    // onward.
    Backup_SetDirectoryForTests(directory.c_str());
  }
  void TearDown() override {
    GuiFixture::TearDown();
    // Cleared after the base TearDown so no later test sees this test's folder.
    Backup_SetDirectoryForTests(nullptr);
  }
};

}  // namespace

TEST_F(TraceManagerTest, ATraceIsListedNeverRestoredOrExportedAndDeletedOnlyOnYes) {
  CreateDirectoryA(directory.c_str(), nullptr);
  TraceFileWriter writer;
  ASSERT_TRUE(writer.Open());
  ASSERT_TRUE(writer.Header({"C:\\setup.exe", "", "2020-01-01 00:00:00", "2020-01-01 00:05:00", {}}));
  TraceRecord entry;
  entry.kind = TraceRecordKind::kEntry;
  entry.path = "App";
  entry.name = "App One";
  ASSERT_TRUE(writer.Record(entry));
  TraceRecord key;
  key.kind = TraceRecordKind::kCreatedKey;
  key.root = kTraceHKCU;
  key.path = "Software\\App One";
  ASSERT_TRUE(writer.Record(key));
  std::string path;
  // Commit stores the trace in the backup folder and hands back its file path, which the test uses
  // to check that the file survives No and is gone after Yes.
  ASSERT_TRUE(writer.Commit(&path));

  DialogDriver driver;
  // The script runs in order: both presses of Delete in this dialog each open a Confirm Delete
  // box, and these are answered by the two expectations queued below, first No and then Yes.
  driver.Expect("Restore Backup")
      .Check([&](DialogView& d) {
        // The single row is the entry record's name with the trace suffix; Restore and Export stay
        // disabled for it, and only Delete is offered.
        ASSERT_EQ(std::vector<std::string>{"App One (trace)"}, BackupList_Rows(d));
        BackupList_Select(d, 0);
        EXPECT_FALSE(Enabled(d, IDC_BACKUP_RESTORE));
        EXPECT_FALSE(Enabled(d, IDC_BACKUP_EXPORT));
        EXPECT_TRUE(Enabled(d, IDC_BACKUP_DELETE));
      })
      .Press(IDC_BACKUP_DELETE)
      .Check([&](DialogView& d) {
        EXPECT_EQ(1u, BackupList_Rows(d).size()) << "No keeps it";
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
        // The row is selected again before the second Delete press.
        BackupList_Select(d, 0);
      })
      .Press(IDC_BACKUP_DELETE)
      .Check([&](DialogView& d) { EXPECT_TRUE(BackupList_Rows(d).empty()); })
      .Press(IDCANCEL);
  // Queued in this order, the first confirmation is answered No and the second Yes.
  driver.Expect("Confirm Delete").WithText("delete the selected trace").Press(IDNO);
  driver.Expect("Confirm Delete").WithText("delete the selected trace").Press(IDYES);
  // Opening the backups command plays the whole script; AllAnswered then checks that every
  // expected dialog appeared and was answered.
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
}
