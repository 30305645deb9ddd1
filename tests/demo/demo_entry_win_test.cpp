// The demo uninstaller's removal: it must take the program's files, its entry and its cache record,
// spare itself, and never reach beyond its own folder or its own key.
#include "demo/demo_entry_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/registry_sandbox_win.h"

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string EntryKey(const std::string& keyName) { return std::string(kDemoUninstallKey) + "\\" + keyName; }
std::string ArpKey(const std::string& keyName) { return std::string(kDemoArpCacheKey) + "\\" + keyName; }

EntrySpec InstalledAt(const std::string& keyName, const std::string& folder) {
  EntrySpec installed{keyName,
                 {{"DisplayName", "Sample Program 1.0"},
                  {"UninstallString", "\"" + folder + "\\demo_uninstall.exe\""},
                  {"InstallLocation", folder}}};
  installed.hasArpRecord = true;
  installed.arp = {2048, folder + "\\app.exe"};
  return installed;
}

}  // namespace

TEST(DemoUninstall, RemovesFilesEntryAndCacheRecordButSparesItself) {
  RegistrySandbox sandbox;
  TempDir dir;
  std::string uninstaller = dir.Touch("demo_uninstall.exe");
  std::string app = dir.Touch("app.exe");
  std::string nested = dir.Touch("data\\levels\\one.dat");
  sandbox.AddEntry(InstalledAt("Sample", dir.path()));
  sandbox.AddEntry(InstalledAt("Neighbour", dir.path() + "-other"));

  DemoEntry entry;
  ASSERT_TRUE(DemoEntry_Read("Sample", &entry));
  EXPECT_EQ("Sample Program 1.0", entry.displayName);
  EXPECT_TRUE(DemoEntry_Remove(entry, uninstaller));

  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryKey("Sample")));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, ArpKey("Sample")));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryKey("Neighbour")));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, ArpKey("Neighbour")));
  EXPECT_FALSE(Exists(app));
  EXPECT_FALSE(Exists(nested));
  EXPECT_FALSE(Exists(dir.File("data")));
  EXPECT_TRUE(Exists(uninstaller));
}

TEST(DemoUninstall, StartedOutsideTheInstallFolderRemovesOnlyRegistryData) {
  RegistrySandbox sandbox;
  TempDir installed;
  TempDir elsewhere;
  std::string app = installed.Touch("app.exe");
  std::string stranger = elsewhere.Touch("keep.txt");
  sandbox.AddEntry(InstalledAt("Sample", installed.path()));

  DemoEntry entry;
  ASSERT_TRUE(DemoEntry_Read("Sample", &entry));
  EXPECT_TRUE(DemoEntry_Remove(entry, elsewhere.File("demo_uninstall.exe")));

  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryKey("Sample")));
  EXPECT_TRUE(Exists(app));
  EXPECT_TRUE(Exists(stranger));
}

TEST(DemoUninstall, KeyNamesThatReachBeyondOneEntryDeleteNothing) {
  RegistrySandbox sandbox;
  TempDir dir;
  sandbox.AddEntry(InstalledAt("Sample", dir.path()));
  for (const char* keyName : {"", "Sample\\..", "..", "."}) {
    DemoEntry entry;
    entry.keyName = keyName;
    entry.displayName = "x";
    EXPECT_FALSE(DemoEntry_Remove(entry, dir.File("demo_uninstall.exe"))) << "key name '" << keyName << "'";
    EXPECT_FALSE(DemoEntry_Read(keyName, &entry)) << "key name '" << keyName << "'";
  }
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryKey("Sample")));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, kDemoUninstallKey));
}

TEST(DemoUninstall, FindsItsEntryByFolderWhateverTheSpelling) {
  RegistrySandbox sandbox;
  TempDir dir;
  sandbox.AddEntry(InstalledAt("Other", dir.path() + "\\sub"));
  EntrySpec upper = InstalledAt("Upper", "");
  std::string shouted = dir.path();
  for (char& c : shouted) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  upper.values[2] = {"InstallLocation", shouted + "\\"};
  sandbox.AddEntry(upper);

  DemoEntry entry;
  ASSERT_TRUE(DemoEntry_FindByFolder(dir.path(), &entry));
  EXPECT_EQ("Upper", entry.keyName);
  EXPECT_FALSE(DemoEntry_FindByFolder(dir.path() + "\\nowhere", &entry));
}

TEST(DemoUninstall, ExpandsAnInstallLocationWithEnvironmentReferences) {
  RegistrySandbox sandbox;
  TempDir dir;
  SetEnvironmentVariableA("DEMO_TEST_FOLDER", dir.path().c_str());
  EntrySpec installed = InstalledAt("Expanded", "");
  installed.values[2] = {"InstallLocation", "%DEMO_TEST_FOLDER%", REG_EXPAND_SZ};
  sandbox.AddEntry(installed);

  DemoEntry entry;
  ASSERT_TRUE(DemoEntry_FindByFolder(dir.path(), &entry));
  EXPECT_EQ(dir.path(), entry.installLocation);
  SetEnvironmentVariableA("DEMO_TEST_FOLDER", nullptr);
}
