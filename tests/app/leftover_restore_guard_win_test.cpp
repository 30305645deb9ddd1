// The leftover restore guard on the machine: it lets through everything the leftover search offers,
// the program registers it before any command line runs (a set steered into the Windows folder is
// refused by /restore), and /restore takes only whole sets of the backups folder.
#include "app/leftover_restore_guard.h"
#include "app/leftover_restore_guard_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/removal_command_line.h"
#include "app/restore_command_win.h"
#include "app/leftovers_command_line_win.h"
#include "app/test_registry_hook_win.h"
#include "backup/backup_file_win.h"
#include "backup/leftover_manifest.h"
#include "backup/leftover_set_win.h"
#include "tests/support/child_process_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/registry_snapshot_win.h"
#include "tests/support/shell_link_win.h"
#include "workflows/leftover_scan_win.h"

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteText(const std::string& path, const std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// Aurora Sketchpad, uninstalled, left its folder, a Start menu folder, a desktop shortcut, its entry,
// a settings key, an App Paths key and a Run value; its places are in the scratch folder.
class LeftoverRestoreGuardTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir root;
  TempDir backups;
  std::string folder;

  void SetUp() override {
    const std::string r = root.path();
    folder = r + "\\Program Files\\Aurora\\Sketchpad";
    root.Touch("Program Files\\Aurora\\Sketchpad\\sketch.exe", "MZ sketch");
    CreateDirectoryA((r + "\\Desktop").c_str(), nullptr);
    CreateDirectoryA((r + "\\Start Menu").c_str(), nullptr);
    CreateDirectoryA((r + "\\Start Menu\\Programs").c_str(), nullptr);
    CreateDirectoryA((r + "\\Start Menu\\Programs\\Aurora").c_str(), nullptr);
    ASSERT_TRUE(WriteShortcut(r + "\\Start Menu\\Programs\\Aurora\\Sketchpad.lnk", folder + "\\sketch.exe"));
    ASSERT_TRUE(WriteShortcut(r + "\\Desktop\\Sketchpad.lnk", folder + "\\sketch.exe"));
    sandbox.AddEntry(
        {"AuroraSketchpad",
         {{"DisplayName", "Aurora Sketchpad"}, {"Publisher", "Aurora"}, {"InstallLocation", folder}}});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Aurora\\Aurora Sketchpad", {"Zoom", "3"});
    RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, std::string(kLeftoverAppPathsKey) + "\\sketch.exe",
                                {"", folder + "\\sketch.exe"});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kLeftoverRunKey, {"Sketch", folder + "\\sketch.exe"});
    places.windows = {r + "\\Windows"};
    places.guarded = {r + "\\Program Files", r + "\\Desktop", r + "\\Start Menu"};
    places.own = {r + "\\Tools", backups.path()};
    places.startMenus = {r + "\\Start Menu", r + "\\Start Menu\\Programs"};
    places.desktops = {r + "\\Desktop"};
    LeftoverScan_SetPlacesForTests(&places);
    Backup_SetDirectoryForTests(backups.path().c_str());
  }
  void TearDown() override {
    LeftoverSet_SetRestoreGuard(nullptr);
    LeftoverScan_SetPlacesForTests(nullptr);
    Backup_SetDirectoryForTests(nullptr);
  }

  LeftoverPlaces places;
};

}  // namespace

// The true leftovers of a program are all places the guard lets a set put back: removed and restored
// with the guard registered, everything is as it was.
TEST_F(LeftoverRestoreGuardTest, AcceptsEverythingTheSearchOffersAndTheSetRoundTrips) {
  LeftoverProgram program;
  program.keyName = "AuroraSketchpad";
  program.displayName = "Aurora Sketchpad";
  program.publisher = "Aurora";
  program.installLocation = folder;
  std::vector<LeftoverItem> items;
  ASSERT_TRUE(LeftoverScan_Find(program, &items));
  std::vector<std::string> kinds;
  for (const LeftoverItem& item : items) {
    kinds.push_back(Leftover_KindName(item.kind));
    EXPECT_TRUE(LeftoverRestoreGuard_Allows(item, places)) << Leftover_Line(item);
  }
  std::sort(kinds.begin(), kinds.end());
  ASSERT_EQ((std::vector<std::string>{"folder", "folder", "key", "key", "key", "shortcut", "value"}), kinds);

  LeftoverRestoreGuard_Register();
  const RegistrySnapshot machine = TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, "Software");
  const RegistrySnapshot user = TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software");
  std::string set, report;
  ASSERT_TRUE(LeftoverSet_Create("Aurora Sketchpad", items, &set, &report)) << report;
  EXPECT_FALSE(Exists(folder));
  EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
  EXPECT_EQ("", report);
  EXPECT_TRUE(Exists(folder + "\\sketch.exe"));
  EXPECT_TRUE(Exists(root.path() + "\\Desktop\\Sketchpad.lnk"));
  EXPECT_TRUE(Exists(root.path() + "\\Start Menu\\Programs\\Aurora\\Sketchpad.lnk"));
  EXPECT_EQ(machine, TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, "Software"));
  EXPECT_EQ(user, TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software"));
}

// Another registered program's folder takes nothing from a set: a file planted there by whoever could
// write the set would run with that program. The same file is the set's own when the set is of that
// program, registered or not.
TEST_F(LeftoverRestoreGuardTest, NothingGoesIntoAnotherRegisteredProgramsFolder) {
  const std::string heron = root.path() + "\\Program Files\\Heron";
  root.Touch("Program Files\\Heron\\heron.exe", "MZ heron");
  const std::string planted = root.Touch("Program Files\\Heron\\helper.dll", "MZ helper");
  sandbox.AddEntry(
      {"Heron",
       {{"DisplayName", "Heron"}, {"UninstallString", heron + "\\heron.exe"}, {"InstallLocation", heron}}});
  LeftoverRestoreGuard_Register();
  LeftoverItem item;
  item.kind = LeftoverKind::kFile;
  item.path = planted;
  std::string set, report;
  EXPECT_FALSE(LeftoverSet_Create("Aurora Sketchpad", {item}, &set, &report));
  EXPECT_NE(std::string::npos, report.find("never puts anything back")) << report;
  EXPECT_TRUE(Exists(planted));
  ASSERT_TRUE(LeftoverSet_Create("HERON", {item}, &set, &report)) << report;
  EXPECT_FALSE(Exists(planted));
  EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
  EXPECT_TRUE(Exists(planted));
}

// /restore takes a folder only when it is a whole set of the backups folder: a copy elsewhere and a set
// whose manifest was cut are no backup it restores (exit code 3), a set steered where no set may write
// fails (1), and nothing is restored in any of them.
TEST_F(LeftoverRestoreGuardTest, RestoreCommandTakesOnlyWholeSetsOfTheBackupsFolder) {
  LeftoverRestoreGuard_Register();
  LeftoverItem item;
  item.kind = LeftoverKind::kFolder;
  item.path = folder;
  std::string set, report, message;
  ASSERT_TRUE(LeftoverSet_Create("Aurora Sketchpad", {item}, &set, &report)) << report;

  const std::string copy = root.path() + "\\copy";
  ASSERT_TRUE(MoveFileA(set.c_str(), copy.c_str()));
  EXPECT_EQ(kRestoreExitNoSuchBackup, RestoreCommand_Run(copy, &message));
  EXPECT_EQ("\"" + copy + "\" is no leftover set of the backups folder.", message);
  ASSERT_TRUE(MoveFileA(copy.c_str(), set.c_str()));

  const std::string manifest = set + "\\manifest.txt";
  LeftoverManifest decoded;
  HANDLE file = CreateFileA(manifest.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  char text[4096];
  DWORD read = 0;
  ReadFile(file, text, sizeof text, &read, nullptr);
  CloseHandle(file);
  const std::string whole(text, read);
  ASSERT_TRUE(LeftoverManifest_Decode(whole, &decoded));
  WriteText(manifest, whole.substr(0, whole.find("end\t")));
  EXPECT_EQ(kRestoreExitNoSuchBackup, RestoreCommand_Run(set, &message));
  EXPECT_NE(std::string::npos, message.find("is damaged or was altered: nothing was restored")) << message;

  decoded.entries[0].path = root.path() + "\\Windows\\steered";
  WriteText(manifest, LeftoverManifest_Encode(decoded));
  EXPECT_EQ(kRestoreExitFailed, RestoreCommand_Run(set, &message));
  EXPECT_NE(std::string::npos, message.find("Refused " + root.path() + "\\Windows\\steered")) << message;
  EXPECT_FALSE(Exists(root.path() + "\\Windows\\steered"));
  EXPECT_FALSE(Exists(folder));

  decoded.entries[0].path = folder;
  WriteText(manifest, LeftoverManifest_Encode(decoded));
  EXPECT_EQ(kRestoreExitRestored, RestoreCommand_Run(set, &message)) << message;
  EXPECT_TRUE(Exists(folder + "\\sketch.exe"));
}

// The program registers the guard itself before a command line runs: a set steered into the Windows
// folder, plain and absolute as that path is, is refused by the program run as a script would.
TEST(LeftoverRestoreGuardProgram, RestoreFromTheCommandLineRefusesASetSteeredIntoTheWindowsFolder) {
  RegistrySandbox sandbox;
  TempDir backups;
  char windows[MAX_PATH] = "";
  ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
  const std::string target =
      std::string(windows) + "\\reverezaviv-steered-" + std::to_string(GetCurrentProcessId()) + ".dll";
  const std::string set = backups.path() + "\\leftovers0000";
  backups.Touch("leftovers0000\\files\\0", "MZ planted");
  CreateDirectoryA((set + "\\registry").c_str(), nullptr);
  LeftoverManifest manifest;
  manifest.name = "Planted";
  LeftoverManifestEntry entry;
  entry.kind = LeftoverKind::kFile;
  entry.path = target;
  entry.attributes = FILE_ATTRIBUTE_ARCHIVE;
  manifest.entries = {entry};
  WriteText(set + "\\manifest.txt", LeftoverManifest_Encode(manifest));

  const ChildRun run = RunChildProcess(
      BinFilePath("ReverezavivTest.exe"), "/restore \"" + set + "\"",
      {{{kTestRegistryVariable, sandbox.ScratchPath()}, {kTestBackupsVariable, backups.path()}}});
  const bool planted = Exists(target);
  DeleteFileA(target.c_str());
  EXPECT_EQ(static_cast<DWORD>(kRestoreExitFailed), run.exitCode) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.err.find("Refused " + target)) << run.out << run.err;
  EXPECT_FALSE(planted);
  EXPECT_TRUE(Exists(set + "\\files\\0"));
}
