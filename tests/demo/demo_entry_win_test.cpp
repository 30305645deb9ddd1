// The demo uninstaller's removal: it must take the program's files, its entry and its cache record,
// spare itself, and never reach beyond its own folder or its own key. Entries of the current user's
// key and of the machine's 64-bit view are removed in their own place only, without a cache record.
// DemoWow64.* need the real registry views, so they run only in the throwaway 64-bit prefix of the
// test session (REVEREZAVIV_THROWAWAY_WOW64_PREFIX=1), where they write real keys and remove them.
#include "demo/demo_entry_win.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shlwapi.h>

#include <cstdlib>
#include <string>

#include "catalogue/uninstall_source_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

// Any result other than INVALID_FILE_ATTRIBUTES counts, so a folder reports true as well as a
// file; the first test relies on that for the "data" folder.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Joins with a single backslash, so "Sample" gives kUninstallKeyPath plus "\Sample"; the same
// relative path is opened under whichever root and view the caller picks.
std::string EntryKey(const std::string& keyName) { return std::string(kUninstallKeyPath) + "\\" + keyName; }
std::string ArpKey(const std::string& keyName) { return std::string(kDemoArpCacheKey) + "\\" + keyName; }

// The values are in a fixed order, so values[0] is DisplayName and values[2] is InstallLocation;
// later tests overwrite them by that index. An empty folder gives an InstallLocation of "".
EntrySpec InstalledAt(const std::string& keyName, const std::string& folder) {
  EntrySpec installed{keyName,
                      {{"DisplayName", "Sample Program 1.0"},
                       {"UninstallString", "\"" + folder + "\\demo_uninstall.exe\""},
                       {"InstallLocation", folder}}};
  installed.hasArpRecord = true;
  // The tests never read this record's contents; they check only whether its key exists.
  installed.arp = {2048, folder + "\\app.exe"};
  return installed;
}

}  // namespace

// Neighbour's folder is dir's path plus "-other", which begins with dir's path as text, so its
// entry and cache record must survive the removal of Sample.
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
  // The second argument is the uninstaller's own path; whether files are deleted depends on where
  // it lies, as the next test shows.
  EXPECT_TRUE(DemoEntry_Remove(entry, uninstaller));

  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryKey("Sample")));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, ArpKey("Sample")));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryKey("Neighbour")));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, ArpKey("Neighbour")));
  EXPECT_FALSE(Exists(app));
  EXPECT_FALSE(Exists(nested));
  // The emptied folder "data" must also be gone, not just the file inside it.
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

// Each name is empty or uses a dot segment; Read and Remove must both refuse it. Afterwards the
// Sample entry and the uninstall key itself must still exist.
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
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, kUninstallKeyPath));
}

// Other's folder is a subfolder of dir and must not match. Upper's InstallLocation is dir
// upper-cased with a trailing backslash, and it must match.
TEST(DemoUninstall, FindsItsEntryByFolderWhateverTheSpelling) {
  RegistrySandbox sandbox;
  TempDir dir;
  sandbox.AddEntry(InstalledAt("Other", dir.path() + "\\sub"));
  EntrySpec upper = InstalledAt("Upper", "");
  std::string shouted = dir.path();
  // The cast to unsigned char keeps a char above 127 from reaching toupper as a negative value,
  // which is undefined.
  for (char& c : shouted) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  upper.values[2] = {"InstallLocation", shouted + "\\"};
  sandbox.AddEntry(upper);

  DemoEntry entry;
  ASSERT_TRUE(DemoEntry_FindByFolder(dir.path(), &entry));
  EXPECT_EQ("Upper", entry.keyName);
  // dir\nowhere lies below Upper's folder and beside Other's, yet it matches neither entry.
  EXPECT_FALSE(DemoEntry_FindByFolder(dir.path() + "\\nowhere", &entry));
}

TEST(DemoUninstall, ExpandsAnInstallLocationWithEnvironmentReferences) {
  RegistrySandbox sandbox;
  TempDir dir;
  SetEnvironmentVariableA("DEMO_TEST_FOLDER", dir.path().c_str());
  EntrySpec installed = InstalledAt("Expanded", "");
  // A REG_EXPAND_SZ value must be expanded before it is compared, and installLocation must hold
  // the expanded path.
  installed.values[2] = {"InstallLocation", "%DEMO_TEST_FOLDER%", REG_EXPAND_SZ};
  sandbox.AddEntry(installed);

  DemoEntry entry;
  ASSERT_TRUE(DemoEntry_FindByFolder(dir.path(), &entry));
  EXPECT_EQ(dir.path(), entry.installLocation);
  // A null value deletes the variable from this process's environment.
  SetEnvironmentVariableA("DEMO_TEST_FOLDER", nullptr);
}

// The places without WOW64 ----------------------------------------------------------------------------

namespace {

// Replaces pfnIsWow64 with a function returning FALSE, so the code runs as it would on a system
// without WOW64.
class DemoPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    pfnIsWow64 = [] { return FALSE; };
  }
  void TearDown() override { pfnIsWow64 = saved; }
  // The initializer runs at construction, before SetUp swaps the pointer, so TearDown restores the
  // value the fixture found.
  BOOL (*saved)() = pfnIsWow64;
  RegistrySandbox sandbox;
};

}  // namespace

// The same key name exists under both roots. Reading with DemoPlace::User must give the user's
// entry, and removing it must leave the machine entry and its cache record alone.
TEST_F(DemoPlaces, TheUsersEntryIsRemovedAloneAndWithoutTheMachinesCacheRecord) {
  TempDir installed;
  TempDir elsewhere;
  sandbox.AddEntry(InstalledAt("Sample", installed.path()));
  EntrySpec mine = InstalledAt("Sample", installed.path());
  mine.values[0] = {"DisplayName", "Sample Program for me"};
  mine.perUser = true;
  mine.hasArpRecord = false;
  sandbox.AddEntry(mine);

  DemoEntry entry;
  ASSERT_TRUE(DemoEntry_Read("Sample", &entry, DemoPlace::User));
  EXPECT_EQ("Sample Program for me", entry.displayName);
  EXPECT_TRUE(DemoEntry_Remove(entry, elsewhere.File("demo_uninstall.exe")));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, EntryKey("Sample")));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryKey("Sample")));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, ArpKey("Sample")));
  // Once the user's entry is gone, Read in that place fails rather than falling back to the
  // machine's entry.
  EXPECT_FALSE(DemoEntry_Read("Sample", &entry, DemoPlace::User));

  // Without a place argument, Read takes the machine's entry, and Remove then also deletes its
  // cache record.
  ASSERT_TRUE(DemoEntry_Read("Sample", &entry));
  EXPECT_EQ("Sample Program 1.0", entry.displayName);
  EXPECT_TRUE(DemoEntry_Remove(entry, elsewhere.File("demo_uninstall.exe")));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryKey("Sample")));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, ArpKey("Sample")));
}

// Without WOW64 there is no 64-bit view: a 64-bit program of the catalogue is in the machine's key.
TEST_F(DemoPlaces, EachPlaceIsFoundByFolderAndRemovedThere) {
  const struct {
    DemoPlace place;
    bool perUser;
    DemoPlace foundAs;
  } cases[] = {{DemoPlace::Machine, false, DemoPlace::Machine},
               {DemoPlace::User, true, DemoPlace::User},
               {DemoPlace::Machine64, false, DemoPlace::Machine}};
  // Each case reuses the key name "Placed". This works only because the previous case removed it,
  // which the final FindByFolder check confirms.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.place));
    TempDir installed;
    EntrySpec placed = InstalledAt("Placed", installed.path());
    placed.perUser = c.perUser;
    placed.hasArpRecord = false;
    sandbox.AddEntry(placed);
    // The root follows perUser only, so the Machine64 case writes to HKEY_LOCAL_MACHINE just as
    // the Machine case does.
    const HKEY root = c.perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;

    DemoEntry found;
    ASSERT_TRUE(DemoEntry_FindByFolder(installed.path(), &found));
    EXPECT_EQ(c.foundAs, found.place);
    DemoEntry entry;
    ASSERT_TRUE(DemoEntry_Read("Placed", &entry, c.place));
    EXPECT_TRUE(DemoEntry_Remove(entry, installed.File("demo_uninstall.exe")));
    EXPECT_FALSE(RegistrySandbox::KeyExists(root, EntryKey("Placed")));
    EXPECT_FALSE(DemoEntry_FindByFolder(installed.path(), &found));
  }
}

// Switches match whatever their case (/KEY, /VIEW64). A line without /key takes its quoted second
// token as the log file. /users and /view64bit set no place.
TEST(DemoUninstallCommandLine, NamesTheEntryItsPlaceAndTheLog) {
  const struct {
    const char* line;
    const char* keyName;
    DemoPlace place;
    const char* logFile;
    bool quiet;
    // The default lets rows with five values expect leaveFiles false.
    bool leaveFiles = false;
  } cases[] = {
      {"\"C:\\Program Files\\Q\\uninstall.exe\" /key=QuillmarkNotes /user", "QuillmarkNotes", DemoPlace::User,
       "", false},
      {"unins000.exe /key=MarlinJournal /LeaveFiles", "MarlinJournal", DemoPlace::Machine, "", false, true},
      {"demo_uninstall.exe /KEY=LanternfishMail /VIEW64 /quiet", "LanternfishMail", DemoPlace::Machine64, "",
       true},
      {"demo_uninstall.exe /key=GranaryRecipeBox", "GranaryRecipeBox", DemoPlace::Machine, "", false},
      {"\"C:\\WINDOWS\\unlog32.exe\" \"C:\\Program Files\\E S\\install.log\"", "", DemoPlace::Machine,
       "C:\\Program Files\\E S\\install.log", false},
      // Only the whole switch names a place.
      {"demo_uninstall.exe /users /view64bit", "", DemoPlace::Machine, "", false},
  };
  for (const auto& c : cases) {
    const DemoUninstallOptions options = DemoUninstall_ParseCommandLine(c.line);
    EXPECT_EQ(c.keyName, options.keyName) << c.line;
    EXPECT_EQ(c.place, options.place) << c.line;
    EXPECT_EQ(c.logFile, options.logFile) << c.line;
    EXPECT_EQ(c.quiet, options.quiet) << c.line;
    EXPECT_EQ(c.leaveFiles, options.leaveFiles) << c.line;
  }
}

// The real views ------------------------------------------------------------------------------------

namespace {

// The three uninstall keys of the throwaway 64-bit prefix, each in its own view.
struct RealPlace {
  DemoPlace place;
  HKEY root;
  // Ored into each access mask. A value of 0 for the user's key opens the default view.
  REGSAM view;
  // Appended to the uninstaller's command line and to each place's DisplayName.
  const char* switchText;
};
// The order matters: index 1 is the 64-bit view, and index 0 is the only place with a cache
// record.
const RealPlace kRealPlaces[] = {{DemoPlace::Machine, HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, ""},
                                 {DemoPlace::Machine64, HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, " /view64"},
                                 {DemoPlace::User, HKEY_CURRENT_USER, 0, " /user"}};

// Returns "" when the key cannot be opened. The zeroed buffer also leaves "" when the value cannot
// be read.
std::string DisplayNameIn(const RealPlace& place, const std::string& keyName) {
  HKEY key;
  if (RegOpenKeyExA(place.root, EntryKey(keyName).c_str(), 0, KEY_READ | place.view, &key) != ERROR_SUCCESS)
    return "";
  char name[64] = {};
  // One byte is held back, so a value filling the rest still ends in the buffer's zero.
  DWORD size = sizeof(name) - 1;
  RegQueryValueExA(key, "DisplayName", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  return name;
}

bool ArpRecordIn32BitView(const std::string& keyName) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ArpKey(keyName).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// ASSERT_EQ is allowed here only because the function returns void.
void SetText(HKEY root, const std::string& path, REGSAM view, const char* name, const std::string& text) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr));
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

// Runs the built demo uninstaller and gives its exit code (-1 when it could not be started).
int RunUninstaller(const std::string& arguments) {
  // DEMO_BIN_DIR is a string literal joined at compile time. Any forward slashes in it are turned
  // into backslashes.
  std::string exe = DEMO_BIN_DIR "\\demo_uninstall.exe";
  for (char& c : exe)
    if (c == '/') c = '\\';
  // The exe path is quoted in case it holds spaces. Arguments must begin with a space, as every
  // caller's do.
  std::string line = "\"" + exe + "\"" + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessA may write into the command-line buffer, so a writable &line[0] is passed
  // instead of c_str().
  if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return -1;
  // Waits at most 30 s. If the process is still running, its exit code reads as STILL_ACTIVE
  // (259), which fails the callers' check for 0.
  WaitForSingleObject(process.hProcess, 30000);
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

class DemoWow64 : public ::testing::Test {
 protected:
  // The process id makes the key name differ between test processes.
  std::string key = "ReverezavivDemoWow64Test" + std::to_string(GetCurrentProcessId());
  TempDir installed;
  void SetUp() override {
    const char* throwaway = std::getenv("REVEREZAVIV_THROWAWAY_WOW64_PREFIX");
    // Skips unless the variable is exactly "1" and the 64-bit machine source is available.
    if (!throwaway || std::string(throwaway) != "1" || !UninstallSource_Available(kSourceMachine64))
      GTEST_SKIP() << "needs the throwaway 64-bit prefix of the test session";
  }
  // Deletes the key in all three places and the cache record, with their subkeys, whether or not
  // the test removed them. Keys that fail to open are skipped.
  void TearDown() override {
    for (const RealPlace& place : kRealPlaces) {
      HKEY uninstall;
      if (RegOpenKeyExA(place.root, kUninstallKeyPath, 0, KEY_ALL_ACCESS | place.view, &uninstall) ==
          ERROR_SUCCESS) {
        SHDeleteKeyA(uninstall, key.c_str());
        RegCloseKey(uninstall);
      }
    }
    HKEY arp;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDemoArpCacheKey, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &arp) ==
        ERROR_SUCCESS) {
      SHDeleteKeyA(arp, key.c_str());
      RegCloseKey(arp);
    }
  }
  // One entry of the same key name in every place, each with its own name; the 32-bit one has a
  // cache record.
  void AddEverywhere() {
    for (const RealPlace& place : kRealPlaces) {
      // For the 32-bit place, switchText is "", so its name is "In place ".
      SetText(place.root, EntryKey(key), place.view, "DisplayName",
              std::string("In place ") + place.switchText);
      SetText(place.root, EntryKey(key), place.view, "InstallLocation", installed.path());
    }
    // The cache record exists only in the 32-bit view.
    SetText(HKEY_LOCAL_MACHINE, ArpKey(key), KEY_WOW64_32KEY, "SlowInfoCache", "record");
  }
};

}  // namespace

TEST_F(DemoWow64, TheUninstallerRemovesTheEntryOfItsOwnPlaceOnly) {
  AddEverywhere();
  const std::string keep = installed.Touch("app.exe");
  // The 32-bit one last: its cache record must outlive the other two.
  bool removed[3] = {};
  // The order is 64-bit view, then user, then 32-bit. After each run, the places already run show
  // "" and the others keep their names.
  for (int i : {1, 2, 0}) {
    SCOPED_TRACE(kRealPlaces[i].switchText);
    ASSERT_EQ(0, RunUninstaller(" /key=" + key + kRealPlaces[i].switchText + " /quiet"));
    removed[i] = true;
    for (int j = 0; j < 3; ++j) {
      const RealPlace& place = kRealPlaces[j];
      EXPECT_EQ(removed[j] ? "" : std::string("In place ") + place.switchText, DisplayNameIn(place, key))
          << j;
    }
    // The record must remain through the first two runs and vanish only with index 0.
    EXPECT_EQ(i != 0, ArpRecordIn32BitView(key));
  }
  // Started from its own build folder, it never touched the program's files elsewhere.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(keep.c_str()));
}

// The entry exists only in the 64-bit view. FindByFolder must report Machine64, and a Read in
// Machine, the 32-bit view, must fail.
TEST_F(DemoWow64, AProgramOfThe64BitViewIsFoundThereByItsFolder) {
  const RealPlace& view64 = kRealPlaces[1];
  SetText(view64.root, EntryKey(key), view64.view, "DisplayName", "Wide Program");
  SetText(view64.root, EntryKey(key), view64.view, "InstallLocation", installed.path());

  DemoEntry entry;
  ASSERT_TRUE(DemoEntry_FindByFolder(installed.path(), &entry));
  EXPECT_EQ(DemoPlace::Machine64, entry.place);
  EXPECT_EQ("Wide Program", entry.displayName);
  EXPECT_FALSE(DemoEntry_Read(key, &entry, DemoPlace::Machine));
  ASSERT_TRUE(DemoEntry_Read(key, &entry, DemoPlace::Machine64));
  EXPECT_TRUE(DemoEntry_Remove(entry, installed.File("demo_uninstall.exe")));
  EXPECT_EQ("", DisplayNameIn(view64, key));
}
