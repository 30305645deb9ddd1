// The backup manager through the real shell: command 816 opens "Restore Backup" over the main window,
// its rows come from real files in a scratch backup directory, and every question is answered
// through the dialog driver.
#include "backup/backup_manager_win.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "catalogue/registry_key_tree_win.h"
#include "catalogue/registry_win.h"
#include "resources/resource.h"
#include "tests/backup/backup_bytes.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/registry_snapshot_win.h"

namespace {

using namespace backup_bytes;

constexpr const char* kCaption = "Restore Backup";

struct Row {
  std::string application;
  std::string date;
  bool operator==(const Row& o) const { return application == o.application && date == o.date; }
};

std::ostream& operator<<(std::ostream& os, const Row& row) {
  return os << "{" << row.application.substr(0, 40) << " (" << row.application.size() << "), " << row.date
            << "}";
}

HWND BackupListOf(const DialogView& dialog) { return GetDlgItem(dialog.hwnd(), IDC_BACKUP_LIST); }

std::string CellText(HWND list, int row, int column) {
  std::vector<char> text(16384, '\0');
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text.data();
  item.cchTextMax = static_cast<int>(text.size());
  SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text.data();
}

std::vector<Row> Rows(const DialogView& dialog) {
  HWND list = BackupListOf(dialog);
  std::vector<Row> rows;
  for (int i = 0; i < ListView_GetItemCount(list); ++i)
    rows.push_back({CellText(list, i, 0), CellText(list, i, 1)});
  return rows;
}

void SelectRow(const DialogView& dialog, int row) {
  ListView_SetItemState(BackupListOf(dialog), row, LVIS_SELECTED | LVIS_FOCUSED,
                        LVIS_SELECTED | LVIS_FOCUSED);
}

SYSTEMTIME Day(WORD year, WORD month, WORD day) {
  SYSTEMTIME time = {};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = 12;
  return time;
}

// What the list should show for a moment given in UTC: the local time of that day by the time zone's
// own rule, then the long date and the time without seconds, each as the system formats it.
std::string LocalDateAndTime(const SYSTEMTIME& utc) {
  SYSTEMTIME local;
  char date[128] = "", time[64] = "";
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
      !GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &local, nullptr, date, sizeof date) ||
      !GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, sizeof time))
    ADD_FAILURE() << "cannot format " << utc.wYear << "-" << utc.wMonth << "-" << utc.wDay;
  return std::string(date) + " " + time;
}

// The file's creation time as the file system reports it, shown as the list should show it.
std::string CreationDate(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  SYSTEMTIME utc = {};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToSystemTime(&data.ftCreationTime, &utc))
    ADD_FAILURE() << "no creation time for " << path;
  return LocalDateAndTime(utc);
}

// Writes the backup's tree without its root's last value, then is refused, as Windows refuses a value
// for want of rights.
bool RefusedPartWay(HKEY parent, const KeyTree& key, REGSAM view) {
  KeyTree part = key;
  if (!part.values.empty()) part.values.pop_back();
  RegKeyTree_Write(parent, part, view);
  return false;
}

// The backup of an uninstall entry holding a display name, an uninstall command and one subkey.
std::string EntryBackup(const std::string& key, const std::string& name) {
  return Header(1) + Tag("Application Name", S(name.c_str())) +
         Key(key, {Key("Sub", {}, {Value("Depth", REG_DWORD, U32(2))})},
             {Value("DisplayName", REG_SZ, S(name.c_str())),
              Value("UninstallString", REG_SZ, S("notepad.exe"))});
}

class BackupManagerTest : public GuiFixture {
 protected:
  std::string directory = files.path() + "\\backups";

  void Prepare() override {
    GuiFixture::Prepare();
    Backup_SetDirectoryForTests(directory.c_str());
  }
  void TearDown() override {
    GuiFixture::TearDown();
    Backup_SetDirectoryForTests(nullptr);
    Backup_WriteTreeFn = RegKeyTree_Write;
  }

  std::string Path(const std::string& name) const { return directory + "\\" + name; }

  // Writes a file into the backup directory with the given creation day. Wine keeps no creation time
  // of its own on Linux file systems and reports the time the file was made instead, so tests write
  // their files in the order of the days they give them: either way the later file is the newer one.
  std::string Write(const std::string& name, const std::string& bytes, const SYSTEMTIME& created) {
    CreateDirectoryA(directory.c_str(), nullptr);
    const std::string path = Path(name);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, file) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FILETIME time;
    SystemTimeToFileTime(&created, &time);
    SetFileTime(file, &time, nullptr, nullptr);
    CloseHandle(file);
    return path;
  }
  bool Exists(const std::string& name) const {
    return GetFileAttributesA(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  bool Listed(const std::string& name) {
    const auto rows = gui::RowTexts();
    return std::find(rows.begin(), rows.end(), name) != rows.end();
  }
  bool Registered(const std::string& key) {
    return RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\" + key);
  }
  std::string RegText(const std::string& key, const std::string& name) {
    HKEY entry = nullptr;
    const std::string path = std::string(kUninstallKeyPath) + "\\" + key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &entry) != ERROR_SUCCESS)
      return "<none>";
    char text[256] = "";
    const bool read = REG_QueryTextInto(entry, name.c_str(), text, sizeof text);
    RegCloseKey(entry);
    return read ? text : "<none>";
  }
};

}  // namespace

TEST_F(BackupManagerTest, ListsBackupsNewestFirstWithNameAndDate) {
  // A count of two thousand million infotags ends with the file instead of freezing the window.
  const std::string counted =
      Write("backup0003.bak", Header(0x7fffffff) + Tag("Application Name", S("Counted")) + Key("K", {}, {}),
            Day(2003, 2, 1));
  const std::string nameless =
      Write("backup0002.bak", Header(0) + Key("NamelessKey", {}, {}), Day(2004, 3, 4));
  const std::string moved =
      Write("moved elsewhere.bak", EntryBackup("MovedKey", "Moved App"), Day(2005, 8, 9));
  const std::string older = Write("backup0000.bak", EntryBackup("OlderKey", "Older App"), Day(2006, 1, 2));
  const std::string newer = Write("backup0001.bak", EntryBackup("NewerKey", "Newer App"), Day(2006, 5, 6));
  Write("notes.bak", "just some text, not a backup", Day(2006, 6, 1));
  Write("version2.bak", Header(1, 2) + Tag("Application Name", S("Version Two")) + Key("V2", {}, {}),
        Day(2006, 6, 1));
  Write("short.bak", "aubackup", Day(2006, 6, 1));
  Write("backup0004.txt", EntryBackup("TextKey", "Not A Bak"), Day(2006, 6, 1));

  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([&](DialogView& d) {
        EXPECT_EQ((std::vector<Row>{{"Newer App", CreationDate(newer)},
                                    {"Older App", CreationDate(older)},
                                    {"Moved App", CreationDate(moved)},
                                    {"", CreationDate(nameless)},
                                    {"Counted", CreationDate(counted)}}),
                  Rows(d));
        HWND list = BackupListOf(d);
        RECT client;
        GetClientRect(list, &client);
        EXPECT_EQ(client.right / 2, ListView_GetColumnWidth(list, 0));
        EXPECT_EQ(client.right / 2, ListView_GetColumnWidth(list, 1));
        char header[32] = "";
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT;
        column.pszText = header;
        column.cchTextMax = sizeof header;
        ListView_GetColumn(list, 0, &column);
        EXPECT_STREQ("Application", header);
        ListView_GetColumn(list, 1, &column);
        EXPECT_STREQ("Date Created", header);
        EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & LVS_SINGLESEL);
      })
      .Press(IDCANCEL);
  gui::PressKey('B', true);  // Ctrl+B
  EXPECT_TRUE(driver.AllAnswered());
}

// Two backups of one day read apart by their times; seconds are not shown. The moments are given in
// UTC and shown in local time. Wine keeps no creation time that a test could set (see Write), so the
// moments go to the formatting directly.
TEST(BackupTimeTextTest, ShowsTheLocalDateAndTheTimeWithoutSeconds) {
  SYSTEMTIME morning = Day(2006, 5, 6), evening = Day(2006, 5, 6), winter = Day(2006, 1, 2);
  morning.wHour = 9;
  morning.wMinute = 5;
  morning.wSecond = 47;
  evening.wHour = 21;
  evening.wMinute = 40;
  winter.wMinute = 30;
  std::vector<std::string> shown;
  for (const SYSTEMTIME& moment : {morning, evening, winter}) {
    FILETIME time;
    ASSERT_TRUE(SystemTimeToFileTime(&moment, &time));
    shown.push_back(BackupDlg_TimeText(time));
    EXPECT_EQ(LocalDateAndTime(moment), shown.back());
  }
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_EQ(std::string::npos, shown[0].find("47")) << shown[0];
  // In English (United States) on UTC without daylight saving (the test prefix here) the text is
  // known outright.
  TIME_ZONE_INFORMATION zone;
  if (GetUserDefaultLCID() == MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT) &&
      GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID && zone.Bias == 0 &&
      zone.StandardDate.wMonth == 0) {
    EXPECT_EQ("Saturday, May 6, 2006 9:05 AM", shown[0]);
    EXPECT_EQ("Saturday, May 6, 2006 9:40 PM", shown[1]);
    EXPECT_EQ("Monday, January 2, 2006 12:30 PM", shown[2]);
  }
}

// The dialog can be made larger (never smaller than it opens): the list and its group follow, the
// buttons keep to the bottom (Close to the bottom right), and the columns share the new width.
TEST_F(BackupManagerTest, ResizingMakesTheListFollow) {
  Write("backup0000.bak", EntryBackup("Phoenix", "Phoenix Editor"), Day(2006, 2, 3));
  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([](DialogView& d) {
        HWND dialog = d.hwnd(), list = BackupListOf(d);
        EXPECT_TRUE(GetWindowLongA(dialog, GWL_STYLE) & WS_THICKFRAME);
        auto rectOf = [dialog](int id) {
          RECT rect = {};
          GetWindowRect(GetDlgItem(dialog, id), &rect);
          MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
          return rect;
        };
        RECT window = {}, client = {};
        GetWindowRect(dialog, &window);
        GetClientRect(dialog, &client);
        MINMAXINFO limits = {};
        SendMessageA(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(window.right - window.left, limits.ptMinTrackSize.x);
        EXPECT_EQ(window.bottom - window.top, limits.ptMinTrackSize.y);
        const RECT listBefore = rectOf(IDC_BACKUP_LIST), groupBefore = rectOf(IDC_BACKUP_GROUP),
                   restoreBefore = rectOf(IDC_BACKUP_RESTORE), closeBefore = rectOf(IDCANCEL);

        const int wider = 240, taller = 100;
        SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + wider,
                     window.bottom - window.top + taller, SWP_NOMOVE | SWP_NOZORDER);
        RECT grown = {};
        GetClientRect(dialog, &grown);
        ASSERT_EQ(client.right + wider, grown.right);
        ASSERT_EQ(client.bottom + taller, grown.bottom);
        const RECT listAfter = rectOf(IDC_BACKUP_LIST), group = rectOf(IDC_BACKUP_GROUP);
        const RECT expected = {listBefore.left, listBefore.top, listBefore.right + wider,
                               listBefore.bottom + taller};
        EXPECT_TRUE(EqualRect(&expected, &listAfter));
        EXPECT_EQ(groupBefore.right + wider, group.right);
        EXPECT_EQ(groupBefore.bottom + taller, group.bottom);
        const RECT restore = rectOf(IDC_BACKUP_RESTORE), close = rectOf(IDCANCEL);
        EXPECT_EQ(restoreBefore.left, restore.left);
        EXPECT_EQ(restoreBefore.top + taller, restore.top);
        EXPECT_EQ(closeBefore.right + wider, close.right);
        EXPECT_EQ(closeBefore.bottom + taller, close.bottom);
        for (int button : {IDC_BACKUP_RESTORE, IDC_BACKUP_DELETE, IDC_BACKUP_EXPORT, IDCANCEL}) {
          const RECT rect = rectOf(button);
          EXPECT_TRUE(rect.left >= 0 && rect.top >= group.bottom && rect.right <= grown.right &&
                      rect.bottom <= grown.bottom)
              << button;
        }
        RECT inside = {};
        GetClientRect(list, &inside);
        EXPECT_EQ(inside.right / 2, ListView_GetColumnWidth(list, 0));
        EXPECT_EQ(inside.right / 2, ListView_GetColumnWidth(list, 1));
      })
      .Press(IDCANCEL);
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
}

// A restore over an entry that exists asks first, naming it. No changes nothing; Yes backs the entry
// up as it is now (a backup the manager lists at once), then replaces it with the backup: a value of
// its own goes.
TEST_F(BackupManagerTest, RestoreOverAnExistingEntryAsksAndBacksItUpFirst) {
  Write("backup0000.bak", EntryBackup("Phoenix", "Phoenix Editor"), Day(2006, 2, 3));
  const std::string entry = std::string(kUninstallKeyPath) + "\\Phoenix";
  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([](DialogView& d) { SelectRow(d, 0); })
      .Press(IDC_BACKUP_RESTORE)
      .Check([&](DialogView& d) {
        EXPECT_EQ(1u, Rows(d).size());
        EXPECT_TRUE(Exists("backup0000.bak"));
        EXPECT_EQ("Phoenix Editor", RegText("Phoenix", "DisplayName"));
        EXPECT_FALSE(Listed("Phoenix Editor"));  // the list is refreshed on Close only
        // Reinstalled meanwhile: a newer name, and a value of its own.
        RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, entry, {"DisplayName", "Renamed"});
        RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, entry, {"Added", "goes"});
        SelectRow(d, 0);
      })
      .Press(IDC_BACKUP_RESTORE)
      .Check([&](DialogView& d) {
        EXPECT_EQ(1u, Rows(d).size());
        EXPECT_EQ("Renamed", RegText("Phoenix", "DisplayName")) << "No changes nothing";
        SelectRow(d, 0);
      })
      .Press(IDC_BACKUP_RESTORE)
      .Check([&](DialogView& d) {
        EXPECT_EQ("Phoenix Editor", RegText("Phoenix", "DisplayName"));
        EXPECT_EQ("<none>", RegText("Phoenix", "Added"));
        const std::vector<Row> rows = Rows(d);
        ASSERT_EQ(2u, rows.size());
        EXPECT_TRUE(rows[0].application == "Renamed" || rows[1].application == "Renamed")
            << "the entry as it was";
        EXPECT_TRUE(Exists("backup0001.bak"));
      })
      .Press(IDCANCEL);
  driver.Expect("Restore Finished").WithText("Restored successfuly. Delete backup file?").Press(IDNO);
  driver.Expect("Restore Backup")
      .WithText("\"Renamed\" is in the uninstall list now. Restoring the backup replaces it")
      .Press(IDNO);
  driver.Expect("Restore Backup").WithText("\"Renamed\" is in the uninstall list").Press(IDYES);
  driver.Expect("Restore Finished").Press(IDNO);
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Exists("backup0000.bak"));
  EXPECT_TRUE(Listed("Phoenix Editor"));

  // The backup made first is a whole one: restoring it brings the reinstalled entry back.
  EXPECT_TRUE(Backup_TargetExists(Path("backup0001.bak").c_str(), nullptr));
  ASSERT_EQ(1, Backup_RestoreOverExisting(Path("backup0001.bak").c_str()));
  EXPECT_EQ("Renamed", RegText("Phoenix", "DisplayName"));
  EXPECT_EQ("goes", RegText("Phoenix", "Added"));
}

// A restore refused part-way puts the entry back exactly as it was, and says so; the backup of the
// entry as it was gets its row, and the restored file keeps its own.
TEST_F(BackupManagerTest, RestoreRefusedPartWayPutsTheEntryBackAndSaysSo) {
  Write("backup0000.bak", EntryBackup("Phoenix", "Phoenix Editor"), Day(2006, 2, 3));
  const std::string entry = std::string(kUninstallKeyPath) + "\\Phoenix";
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, entry, {"DisplayName", "Reinstalled"});
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, entry + "\\Own", {"Kept", "yes"});
  const RegistrySnapshot before = TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, entry);
  Backup_WriteTreeFn = RefusedPartWay;
  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([](DialogView& d) { SelectRow(d, 0); })
      .Press(IDC_BACKUP_RESTORE)
      .Check([](DialogView& d) { EXPECT_EQ(2u, Rows(d).size()); })
      .Press(IDCANCEL);
  driver.Expect("Restore Backup").WithText("\"Reinstalled\"").Press(IDYES);
  driver.Expect("Error")
      .WithText("Failed to restore the backup file.\r\n\r\nThe entry was put back as it was.")
      .Press(IDOK);
  gui::SendCommand(CMD_BACKUPS);
  Backup_WriteTreeFn = RegKeyTree_Write;
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(before, TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, entry));
  EXPECT_TRUE(Exists("backup0000.bak"));
  EXPECT_TRUE(Exists("backup0001.bak"));
}

// When the entry as it is now cannot be backed up, nothing is restored.
TEST_F(BackupManagerTest, RestoreOverAnEntryThatCannotBeBackedUpRestoresNothing) {
  const std::string backup =
      Write("backup0000.bak", EntryBackup("Phoenix", "Phoenix Editor"), Day(2006, 2, 3));
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Phoenix",
                              {"DisplayName", "Reinstalled"});
  std::string name;
  EXPECT_TRUE(Backup_TargetExists(backup.c_str(), &name));
  EXPECT_EQ("Reinstalled", name);
  Backup_SetDirectoryForTests(files.File("no such dir\\deeper").c_str());
  EXPECT_EQ(0, Backup_RestoreOverExisting(backup.c_str()));
  EXPECT_EQ("Reinstalled", RegText("Phoenix", "DisplayName"));
  EXPECT_FALSE(Backup_TargetExists(Path("no such file.bak").c_str(), &name));
}

TEST_F(BackupManagerTest, RestoreAnsweredYesRemovesRowAndFileAndTheProgramAppearsAfterClose) {
  Write("backup0000.bak", EntryBackup("Older", "Older App"), Day(2006, 1, 1));
  Write("backup0001.bak", EntryBackup("Newer", "Newer App"), Day(2006, 1, 2));
  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([](DialogView& d) { SelectRow(d, 1); })
      .Press(IDC_BACKUP_RESTORE)
      .Check([&](DialogView& d) {
        EXPECT_EQ((std::vector<Row>{{"Newer App", CreationDate(Path("backup0001.bak"))}}), Rows(d));
        EXPECT_FALSE(Exists("backup0000.bak"));
        EXPECT_TRUE(Exists("backup0001.bak"));
        EXPECT_FALSE(Listed("Older App"));
      })
      .Press(IDCANCEL);
  driver.Expect("Restore Finished").Press(IDYES);
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Listed("Older App"));
  EXPECT_TRUE(
      RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Older\\Sub"));
  EXPECT_FALSE(Registered("Newer"));
}

TEST_F(BackupManagerTest, RenamedBackupIsListedAndRestores) {
  Write("my program.bak", EntryBackup("Renamed", "Renamed App"), Day(2006, 4, 4));
  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([](DialogView& d) { SelectRow(d, 0); })
      .Press(IDC_BACKUP_RESTORE)
      .Check([](DialogView& d) { EXPECT_TRUE(Rows(d).empty()); })
      .Press(IDCANCEL);
  driver.Expect("Restore Finished").Press(IDYES);
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_FALSE(Exists("my program.bak"));
  EXPECT_TRUE(Listed("Renamed App"));
}

TEST_F(BackupManagerTest, DeleteAsksFirstAndNoKeepsFileAndRow) {
  Write("backup0000.bak", EntryBackup("A", "First"), Day(2006, 1, 1));
  Write("backup0001.bak", EntryBackup("B", "Second"), Day(2006, 1, 2));
  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([](DialogView& d) { SelectRow(d, 0); })
      .Press(IDC_BACKUP_DELETE)
      .Check([&](DialogView& d) {
        EXPECT_EQ(2u, Rows(d).size());
        EXPECT_TRUE(Exists("backup0001.bak"));
      })
      .Press(IDC_BACKUP_DELETE)
      .Check([&](DialogView& d) {
        EXPECT_EQ((std::vector<Row>{{"First", CreationDate(Path("backup0000.bak"))}}), Rows(d));
        EXPECT_FALSE(Exists("backup0001.bak"));
        EXPECT_TRUE(Exists("backup0000.bak"));
      })
      .Press(IDCANCEL);
  driver.Expect("Confirm Delete")
      .WithText("Are you sure you want to delete selected backup file?")
      .Press(IDNO);
  driver.Expect("Confirm Delete").Press(IDYES);
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_FALSE(Registered("A"));  // deleting never restores
}

TEST_F(BackupManagerTest, FileThatCannotBeDeletedIsReportedAndKeepsItsRow) {
  const std::string readOnly = Write("backup0000.bak", EntryBackup("ReadOnly", "Read Only"), Day(2006, 1, 1));
  const std::string locked = Write("backup0001.bak", EntryBackup("Locked", "Locked"), Day(2006, 1, 2));
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  DialogDriver driver;
  HANDLE holder = INVALID_HANDLE_VALUE;
  driver.Expect(kCaption)
      .Check([&](DialogView& d) {
        // Held open without sharing once listed, as another program would.
        holder = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, holder);
        SelectRow(d, 0);
      })
      .Press(IDC_BACKUP_DELETE)
      .Check([](DialogView& d) {
        EXPECT_EQ(2u, Rows(d).size());
        SelectRow(d, 1);
      })
      .Press(IDC_BACKUP_RESTORE)  // the read-only one restores, but its file stays
      .Check([](DialogView& d) { EXPECT_EQ(2u, Rows(d).size()); })
      .Press(IDCANCEL);
  driver.Expect("Confirm Delete").Press(IDYES);
  driver.Expect("Error").WithText("Failed to delete the backup file").Press(IDOK);
  driver.Expect("Restore Finished").Press(IDYES);
  driver.Expect("Error").WithText("Failed to delete the backup file").Press(IDOK);
  gui::SendCommand(CMD_BACKUPS);
  if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Exists("backup0000.bak"));
  EXPECT_TRUE(Exists("backup0001.bak"));
  EXPECT_TRUE(Listed("Read Only"));
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(BackupManagerTest, FailedRestoreSaysSoAndKeepsTheRow) {
  // Listed (the header is sound), but the key record runs past the end of the file.
  const std::string whole = EntryBackup("Cut", "Cut Short");
  Write("backup0000.bak", whole.substr(0, whole.size() - 3), Day(2006, 1, 1));
  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([](DialogView& d) { SelectRow(d, 0); })
      .Press(IDC_BACKUP_RESTORE)
      .Check([](DialogView& d) { EXPECT_EQ(1u, Rows(d).size()); })
      .Press(IDCANCEL);
  driver.Expect("Error").WithText("Failed to restore the backup file").Press(IDOK);
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Exists("backup0000.bak"));
  EXPECT_FALSE(Registered("Cut"));
}

TEST_F(BackupManagerTest, EmptyOrMissingDirectoryGivesAnEmptyListWhereButtonsDoNothing) {
  for (bool makeDirectory : {false, true}) {
    if (makeDirectory) CreateDirectoryA(directory.c_str(), nullptr);
    DialogDriver driver;  // Restore and Delete with no row ask nothing
    driver.Expect(kCaption)
        .Check([](DialogView& d) { EXPECT_TRUE(Rows(d).empty()); })
        .Press(IDC_BACKUP_RESTORE)
        .Press(IDC_BACKUP_DELETE)
        .Press(IDCANCEL);
    gui::SendCommand(CMD_BACKUPS);
    EXPECT_TRUE(driver.AllAnswered());
    EXPECT_EQ(1u, driver.Seen().size());
  }
  EXPECT_EQ(gui::kSmallCatalogueNames, gui::RowTexts());
}

TEST_F(BackupManagerTest, NothingSelectedMeansRestoreAndDeleteDoNothing) {
  Write("backup0000.bak", EntryBackup("Unselected", "Unselected"), Day(2006, 1, 1));
  DialogDriver driver;
  driver.Expect(kCaption)
      .Press(IDC_BACKUP_RESTORE)
      .Press(IDC_BACKUP_DELETE)
      .Check([](DialogView& d) { EXPECT_EQ(1u, Rows(d).size()); })
      .Press(IDCANCEL);
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(1u, driver.Seen().size());
  EXPECT_TRUE(Exists("backup0000.bak"));
  EXPECT_FALSE(Registered("Unselected"));
}

TEST_F(BackupManagerTest, NameThatFillsTheWholeBufferIsShownWithoutReadingPastIt) {
  const std::string name(kBackupBufferSize, 'N');  // no terminator fits after it
  Write("backup0000.bak", Header(1) + Tag("Application Name", name) + Key("Full", {}, {}), Day(2006, 1, 1));
  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([&](DialogView& d) {
        const std::vector<Row> rows = Rows(d);
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ(name, rows[0].application);
      })
      .Press(IDCANCEL);
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
}

TEST_F(BackupManagerTest, BackupMadeByDeleteFromListRestoresTheEntryWhole) {
  // The round trip a user makes: delete with a backup, then restore it from the manager.
  const std::string entry = std::string(kUninstallKeyPath) + "\\BetaKey";
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, entry + "\\Nested\\Deeper",
                              {"Blob", std::string(9000, 'b'), REG_BINARY});
  char key[] = "BetaKey", name[] = "beta";
  ASSERT_EQ(1, Backup_Create(key, name));
  sandbox.DeleteEntry("BetaKey");
  gui::SendCommand(CMD_REFRESH_LIST);
  ASSERT_FALSE(Listed("beta Player"));
  DialogDriver driver;
  driver.Expect(kCaption)
      .Check([](DialogView& d) {
        ASSERT_EQ(1u, Rows(d).size());
        EXPECT_EQ("beta", Rows(d)[0].application);
        SelectRow(d, 0);
      })
      .Press(IDC_BACKUP_RESTORE)
      .Press(IDCANCEL);
  driver.Expect("Restore Finished").Press(IDYES);
  gui::SendCommand(CMD_BACKUPS);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Listed("beta Player"));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, entry + "\\Nested\\Deeper"));
}
