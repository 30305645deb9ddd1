// The backup manager's "Export .reg ..." and the twins of its rows, through the real shell: command
// 816 opens "Restore Backup", the rows come from real files in a scratch backup directory (entry
// backups, and leftover sets made by the set code on the sandbox), and the save dialog and every
// question are answered through the dialog driver.
#include "backup/backup_export_win.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/leftover_set_win.h"
#include "backup/reg_file_win.h"
#include "resources/resource.h"
#include "tests/backup/backup_bytes.h"
#include "tests/backup/reg_file_reader.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/golden.h"
#include "tests/support/gui_fixture_win.h"

namespace {

using namespace backup_bytes;

// Caption of the backup manager; the save dialogs and questions it opens are queued under their
// own captions.
constexpr const char* kCaption = "Restore Backup";
// One zero byte, built by length because a "\0" literal makes an empty string; REG_SZ data read
// back from an export ends with it.
const std::string kZ(1, '\0');

// The row whose first column reads `application`; -1 when there is none.
int RowOf(const DialogView& dialog, const std::string& application) {
  HWND list = GetDlgItem(dialog.hwnd(), IDC_BACKUP_LIST);
  // Column 0 is read into 256 bytes, so a longer name comes back cut and never matches; the first
  // matching row wins.
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    char text[256] = "";
    ListView_GetItemText(list, row, 0, text, sizeof text);
    if (application == text) return row;
  }
  return -1;
}

void Select(const DialogView& dialog, const std::string& application) {
  const int row = RowOf(dialog, application);
  // ASSERT_GE returns from Select only; the Check that called it goes on, with the failure
  // recorded.
  ASSERT_GE(row, 0) << application;
  ListView_SetItemState(GetDlgItem(dialog.hwnd(), IDC_BACKUP_LIST), row, LVIS_SELECTED | LVIS_FOCUSED,
                        LVIS_SELECTED | LVIS_FOCUSED);
}

class BackupExportTest : public GuiFixture {
 protected:
  std::string directory = files.path() + "\\backups";

  void Prepare() override {
    // The backup code is pointed at the folder, and the folder is made, before any row or set is
    // written into it.
    GuiFixture::Prepare();
    Backup_SetDirectoryForTests(directory.c_str());
    CreateDirectoryA(directory.c_str(), nullptr);
  }
  void TearDown() override {
    GuiFixture::TearDown();
    // nullptr puts the default directory back after the shell is gone.
    Backup_SetDirectoryForTests(nullptr);
  }
  std::string Path(const std::string& name) const { return directory + "\\" + name; }
  bool Exists(const std::string& path) const {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    // A failed open is only EXPECTed: WriteFile then fails on the invalid handle, and the path is
    // still returned.
    HANDLE file = CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return Path(name);
  }
  // A leftover set made by the set code from the sandbox: a file, and a settings key when asked.
  std::string Set(const std::string& program, bool withKey) {
    std::vector<LeftoverItem> items(1);
    items[0].kind = LeftoverKind::kFile;
    // With withKey, a value Zoom of "2" under HKEY_CURRENT_USER\Software\<program> is added as a
    // per-user key item.
    items[0].path = files.Touch(program + "\\" + program + ".ini", "x=1");
    if (withKey) {
      RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\" + program, {"Zoom", "2"});
      LeftoverItem key;
      key.kind = LeftoverKind::kKey;
      key.root = kSourceUser;
      key.path = "Software\\" + program;
      items.push_back(key);
    }
    std::string folder, report;
    EXPECT_TRUE(LeftoverSet_Create(program, items, &folder, &report)) << report;
    return folder;
  }
};

}  // namespace

TEST_F(BackupExportTest, ExportIsOfferedForRowsWithRegistryItemsAndWritesTheChosenFile) {
  // One infotag names the application Foo; the root key holds one REG_SZ value, the only key the
  // export should hold.
  const std::string entry =
      Write("backup0000.bak", Header(1) + Tag("Application Name", S("Foo")) +
                                  Key("Foo", {}, {Value("DisplayName", REG_SZ, S("Foo"))}));
  Set("Files Only", false);
  const std::string withKey = Set("Heron", true);
  const std::string target = files.File("exported\\foo.reg");
  // Made beforehand so that the second save meets an existing file and must ask before replacing
  // it.
  CreateDirectoryA(files.File("exported").c_str(), nullptr);
  const std::string setTarget = files.Touch("exported\\heron.reg", "an older export, replaced");

  DialogDriver driver;
  // Each Press of Export opens a save dialog, answered by the next Expect("Export .reg") below
  // before the following step; IDCANCEL closes the manager.
  driver.Expect(kCaption)
      .Check([](DialogView& d) {
        EXPECT_EQ("Export .reg ...", d.Text(IDC_BACKUP_EXPORT));
        EXPECT_FALSE(d.IsEnabled(IDC_BACKUP_EXPORT)) << "nothing selected";
        Select(d, "Files Only (leftovers)");
        EXPECT_FALSE(d.IsEnabled(IDC_BACKUP_EXPORT)) << "a set of files alone";
        Select(d, "Foo");
        EXPECT_TRUE(d.IsEnabled(IDC_BACKUP_EXPORT));
      })
      .Press(IDC_BACKUP_EXPORT)
      .Check([](DialogView& d) {
        Select(d, "Heron (leftovers)");
        EXPECT_TRUE(d.IsEnabled(IDC_BACKUP_EXPORT));
      })
      .Press(IDC_BACKUP_EXPORT)
      .Press(IDCANCEL);
  driver.Expect("Export .reg")
      .Check([](DialogView& d) { EXPECT_NE(std::string::npos, d.Text(0x47C).find("backup0000.reg")); })
      .SetFileName(target)
      .Press(IDOK);
  driver.Expect("Export .reg").SetFileName(setTarget).Press(IDOK);
  // The second save names a file that exists, so a question follows; Yes lets the export replace
  // it.
  driver.Expect("Export .reg").WithText("already exists").Press(IDYES);
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());

  std::vector<RegReadKey> keys;
  ASSERT_TRUE(RegRead(ReadBinaryFile(target), &keys));
  // The root is written with its full machine uninstall path, and the data keeps its terminating
  // zero.
  EXPECT_EQ((std::vector<RegReadKey>{
                {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Foo",
                 {{"DisplayName", REG_SZ, "Foo" + kZ}}}}),
            keys);
  ASSERT_TRUE(RegRead(ReadBinaryFile(setTarget), &keys));
  EXPECT_EQ((std::vector<RegReadKey>{{"HKEY_CURRENT_USER\\Software\\Heron", {{"Zoom", REG_SZ, "2" + kZ}}}}),
            keys);
  // Only the two exports are there: the older heron.reg was replaced in place.
  EXPECT_EQ((std::vector<std::string>{"foo.reg", "heron.reg"}), NamesIn(files.File("exported\\*")));
}

TEST_F(BackupExportTest, AFailedExportSaysWhyAndWritesNothing) {
  const std::string whole = Header(1) + Tag("Application Name", S("Cut")) +
                            Key("Cut", {}, {Value("DisplayName", REG_SZ, S("Cut"))});
  // Without its last three bytes the file is still listed as Cut, since the header and infotag are
  // whole, but its root key record ends early.
  Write("backup0000.bak", whole.substr(0, whole.size() - 3));  // listed, but cut short
  const std::string target = files.File("cut.reg");
  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([](DialogView& d) { Select(d, "Cut"); })
      .Press(IDC_BACKUP_EXPORT)
      .Press(IDCANCEL);
  driver.Expect("Export .reg").SetFileName(target).Press(IDOK);
  driver.Expect("Error").WithText("Failed to export the backup.").WithText("damaged").Press(IDOK);
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
  // The failed export leaves no target file, not even a partial one.
  EXPECT_FALSE(Exists(target));
}

TEST_F(BackupExportTest, DeletingAnEntryBackupDeletesItsTwin) {
  sandbox.AddEntry(gui::Entry("Twin", "Twin App"));
  std::string key = "Twin", name = "Twin App";
  ASSERT_EQ(1, Backup_Create(&key[0], &name[0]));
  ASSERT_TRUE(Exists(Path("backup0000.reg")));
  // A twin for backup0001.bak, which is then made by copying the first .bak: two rows over four
  // files.
  Write("backup0001.reg", "a twin that cannot go");
  const std::string second = Path("backup0001.bak");
  ASSERT_TRUE(CopyFileA(Path("backup0000.bak").c_str(), second.c_str(), FALSE));
  HANDLE holder = INVALID_HANDLE_VALUE;
  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([&](DialogView& d) {
        HWND list = GetDlgItem(d.hwnd(), IDC_BACKUP_LIST);
        ASSERT_EQ(2, ListView_GetItemCount(list)) << "twins are no rows";
        // Row 0 goes first, along with its twin, which nothing holds.
        ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
      })
      .Press(IDC_BACKUP_DELETE)
      .Check([&](DialogView& d) {
        EXPECT_FALSE(d.IsEnabled(IDC_BACKUP_EXPORT)) << "the selected row went";
        HWND list = GetDlgItem(d.hwnd(), IDC_BACKUP_LIST);
        ASSERT_EQ(1, ListView_GetItemCount(list));
        // Its twin held open by another program.
        LVITEMA item = {};
        item.mask = LVIF_PARAM;
        // lParam is read as the row's backup path; opening its twin with no sharing keeps the
        // second deletion from removing it.
        SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        holder = CreateFileA(RegFile_TwinPath(reinterpret_cast<const char*>(item.lParam)).c_str(),
                             GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, holder);
        ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
      })
      .Press(IDC_BACKUP_DELETE)
      .Press(IDCANCEL);
  // One confirmation for each deletion, then an error for the held twin; that backup is deleted
  // all the same.
  driver.Expect("Confirm Delete").Press(IDYES);
  driver.Expect("Confirm Delete").Press(IDYES);
  driver.Expect("Error").WithText("its .reg file could not be").Press(IDOK);
  gui::SendCommand(CMD_BACKUPS);
  // Released only after the manager has closed, so the deletion met the twin while it was held.
  if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
  EXPECT_TRUE(driver.AllAnswered());
  // Both backups are gone; the twin that was held stays, the other went with its backup.
  EXPECT_EQ(std::vector<std::string>{}, NamesIn(directory + "\\*.bak"));
  // The remaining .reg is the one that was held.
  EXPECT_EQ(1u, NamesIn(directory + "\\*.reg").size());
}
