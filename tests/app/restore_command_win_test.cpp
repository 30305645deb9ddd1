// /restore of an entry backup, in the test's sandbox: a removed entry comes back, an existing one is
// backed up before the backup replaces it, a restore refused part-way leaves the entry exactly as it
// was, and what is no backup is said to be none.
#include "app/restore_command_win.h"

#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/removal_command_line.h"
#include "backup/backup_file_win.h"
#include "catalogue/registry_key_tree_win.h"
#include "catalogue/registry_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/registry_snapshot_win.h"

namespace {

// Writes the backup's tree without its root's last value, then is refused.
bool RefusedPartWay(HKEY parent, const KeyTree& key, REGSAM view) {
  KeyTree part = key;
  if (!part.values.empty()) part.values.pop_back();
  RegKeyTree_Write(parent, part, view);
  return false;
}

class RestoreCommand : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir temp;
  std::string directory = temp.path() + "\\backups";
  void SetUp() override { Backup_SetDirectoryForTests(directory.c_str()); }
  void TearDown() override {
    Backup_SetDirectoryForTests(nullptr);
    Backup_WriteTreeFn = RegKeyTree_Write;
  }

  std::vector<std::string> Backups() const {
    std::vector<std::string> paths;
    for (const std::string& name : NamesIn(directory + "\\*.bak")) paths.push_back(directory + "\\" + name);
    return paths;
  }
  // A backup of the entry as it is, then the entry changed to `now` (or deleted when now is empty).
  std::string BackupThenChange(const EntrySpec& entry, const std::vector<RegValueSpec>& now) {
    sandbox.AddEntry(entry);
    std::vector<char> key(entry.keyName.begin(), entry.keyName.end()), name = {'A', 'p', 'p', '\0'};
    key.push_back('\0');
    EXPECT_EQ(1, Backup_Create(key.data(), name.data()));
    const std::vector<std::string> made = Backups();
    EXPECT_EQ(1u, made.size());
    const std::string moved = temp.File(entry.keyName + ".bak");
    EXPECT_TRUE(MoveFileA(made.front().c_str(), moved.c_str()));
    sandbox.DeleteEntry(entry.keyName);
    if (!now.empty()) sandbox.AddEntry({entry.keyName, now});
    return moved;
  }
  static RegistrySnapshot Entry(const std::string& keyName) {
    return TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\" + keyName);
  }
};

}  // namespace

TEST_F(RestoreCommand, ARemovedEntryComesBack) {
  const EntrySpec app = {"App", {{"DisplayName", "App"}, {"UninstallString", "C:\\App\\u.exe"}}};
  sandbox.AddEntry(app);
  const RegistrySnapshot original = Entry("App");
  const std::string backup = BackupThenChange(app, {});
  ASSERT_FALSE(Entry("App").exists);
  std::string message;
  EXPECT_EQ(kRestoreExitRestored, RestoreCommand_Run(backup, &message)) << message;
  EXPECT_EQ(original, Entry("App"));
  EXPECT_NE(std::string::npos, message.find("HKLM:App")) << message;
  EXPECT_TRUE(Backups().empty()) << "nothing existed, so nothing needed a backup";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(backup.c_str())) << "the backup file is kept";
}

// The quiet command an old backup lacks must not survive its restore: the undo the backup manager
// offers would otherwise leave a command that /uninstall /quiet then runs.
TEST_F(RestoreCommand, AnExistingEntryIsBackedUpFirstThenReplaced) {
  const std::string backup =
      BackupThenChange({"App", {{"DisplayName", "App 1.0"}, {"UninstallString", "C:\\App\\u.exe"}}},
                       {{"DisplayName", "App 2.0"},
                        {"UninstallString", "C:\\App2\\u.exe"},
                        {"Added", "later"},
                        {"QuietUninstallString", "C:\\App2\\u.exe /S"}});
  const RegistrySnapshot current = Entry("App");
  std::string message;
  EXPECT_EQ(kRestoreExitRestored, RestoreCommand_Run(backup, &message)) << message;
  EXPECT_EQ(std::string("App 1.0"), Entry("App").values["DisplayName"].second.c_str());
  EXPECT_EQ(0u, Entry("App").values.count("Added")) << "replaced: what the backup does not hold goes";
  EXPECT_EQ(0u, Entry("App").values.count("QuietUninstallString"));
  // The entry as it was before the restore can be brought back in turn.
  const std::vector<std::string> made = Backups();
  ASSERT_EQ(1u, made.size());
  sandbox.DeleteEntry("App");
  EXPECT_EQ(kRestoreExitRestored, RestoreCommand_Run(made.front(), &message)) << message;
  EXPECT_EQ(current, Entry("App"));
}

TEST_F(RestoreCommand, ARestoreRefusedPartWayLeavesTheEntryAsItWas) {
  const EntrySpec app = {"App", {{"DisplayName", "Old"}, {"UninstallString", "C:\\App\\u.exe"}}};
  sandbox.AddEntry(app);
  sandbox.SetValue("App\\A", {"X", "1"});
  sandbox.SetValue("App\\B\\C", {"Y", "2"});
  const std::string backup =
      BackupThenChange(app, {{"DisplayName", "New"}, {"UninstallString", "C:\\N\\u.exe"}});
  sandbox.SetValue("App\\B", {"Z", "3"});
  const RegistrySnapshot before = Entry("App");

  // Windows refuses a value for want of rights after part of the backup's tree was written.
  Backup_WriteTreeFn = RefusedPartWay;
  std::string message;
  EXPECT_EQ(kRestoreExitFailed, RestoreCommand_Run(backup, &message));
  Backup_WriteTreeFn = RegKeyTree_Write;
  EXPECT_NE(std::string::npos, message.find("is as it was")) << message;
  EXPECT_EQ(before, Entry("App"));
  EXPECT_EQ(1u, Backups().size()) << "the backup of the entry made before the restore stays";
}

TEST_F(RestoreCommand, WhatIsNoBackupIsNoSuchBackup) {
  const std::string text = temp.Touch("notes.txt", "just some text");
  for (const std::string& path : {temp.File("missing.bak"), text, temp.path()}) {
    std::string message;
    EXPECT_EQ(kRestoreExitNoSuchBackup, RestoreCommand_Run(path, &message)) << path;
    EXPECT_NE(std::string::npos, message.find(path)) << message;
  }
  EXPECT_TRUE(Backups().empty());
}
