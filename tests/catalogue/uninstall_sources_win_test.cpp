// The three uninstall keys: the machine's (the process's view), the machine's 64-bit view under
// WOW64, and the current user's. UninstallSources.* run in the test prefix on the registry sandbox;
// Wow64Sources.* need real registry views, so they run only in the throwaway 64-bit prefix that the
// test session makes for them (scripts/wine-run sets REVEREZAVIV_THROWAWAY_WOW64_PREFIX=1 there),
// where they write real keys and remove them again.
#include "catalogue/uninstall_source_win.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/backup_format.h"
#include "catalogue/arp_record.h"
#include "catalogue/registry_win.h"
#include "catalogue/uninstall_list_win.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"
#include "workflows/dfl_registry_win.h"

namespace {

// Checks that each uninstall source is listed, sized, deleted, backed up and restored on its own,
// even when several sources hold the same key name. Entries are written and read straight through
// the Win32 registry calls, with PlaceOf mapping a source to its root, path and view, so each
// check is made beside the code under test rather than through it. A test writes entries, then
// calls UninstallList_RefreshItems before looking items up with Listed or CountListed. Backups go
// to a scratch folder set in SetUp, and OnlyBackupIn then finds that file by its .bak extension.
// Each fixture puts back what it changed: the backup folder, pfnIsWow64, and in the WOW64 tests
// the keys written.
constexpr const char* kUserUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Values of a key as the registry shows them in one view; empty when the key is missing.
using Values = std::map<std::string, std::string>;
// Enumerates values by index until RegEnumValueA returns anything other than ERROR_SUCCESS, so the
// map holds the values read before the first failing index.
Values ReadValues(HKEY root, const std::string& path, REGSAM view) {
  Values values;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return values;
  char name[256];
  BYTE data[4096];
  for (DWORD i = 0;; ++i) {
    // Both lengths are reset on every pass because RegEnumValueA overwrites them with what it
    // returned; the name length it gives back excludes the terminator.
    DWORD nameLength = sizeof name, size = sizeof data;
    if (RegEnumValueA(key, i, name, &nameLength, nullptr, nullptr, data, &size) != ERROR_SUCCESS) break;
    // The data is kept as raw bytes, including the NUL that SetText stores, so "My program part"
    // reads back as 16 bytes and two maps compare equal only byte for byte.
    values[std::string(name, nameLength)] = std::string(reinterpret_cast<char*>(data), size);
  }
  RegCloseKey(key);
  return values;
}

// Opens the key only to learn whether it exists in that view.
bool KeyExists(HKEY root, const std::string& path, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// RegCreateKeyExA creates the key, with any missing parents, in the given view; an ASSERT failure
// here returns from this helper only, not from the test.
void SetText(HKEY root, const std::string& path, REGSAM view, const std::string& name,
             const std::string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                                           &key, nullptr));
  // The size includes one byte past the text so the terminating NUL is stored with it.
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

void SetDword(HKEY root, const std::string& path, REGSAM view, const std::string& name, DWORD number) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                                           &key, nullptr));
  // The number is stored as its four bytes, the REG_DWORD form the list reads for EstimatedSize.
  RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
}

// Where an entry of a source lives, for the checks made beside the code under test.
struct Place {
  HKEY root;
  std::string uninstall;
  REGSAM view;
};
// The machine source, and any value not matched below, is reached through the 32-bit view; the
// user source passes no view flag.
Place PlaceOf(int source) {
  switch (source) {
    case kSourceMachine64:
      return {HKEY_LOCAL_MACHINE, kUninstallKeyPath, KEY_WOW64_64KEY};
    case kSourceUser:
      return {HKEY_CURRENT_USER, kUserUninstall, 0};
    default:
      return {HKEY_LOCAL_MACHINE, kUninstallKeyPath, KEY_WOW64_32KEY};
  }
}

// An entry with a display name, an uninstall command and a subkey, in one source.
void AddEntry(int source, const std::string& keyName, const std::string& displayName, DWORD kilobytes = 0) {
  const Place place = PlaceOf(source);
  // The path joins the source's uninstall key and the entry's key name, and is reused for every
  // value and for the subkey.
  const std::string path = place.uninstall + "\\" + keyName;
  SetText(place.root, path, place.view, "DisplayName", displayName);
  // The command is derived from the display name, so two entries of one key name in different
  // sources still differ in every value.
  SetText(place.root, path, place.view, "UninstallString", "notepad.exe /" + displayName);
  // The Parts subkey gives deletions, backups and restores a nested key whose survival can be
  // checked.
  SetText(place.root, path + "\\Parts", place.view, "Part", displayName + " part");
  // A zero size means no EstimatedSize value is written at all.
  if (kilobytes) SetDword(place.root, path, place.view, "EstimatedSize", kilobytes);
}

Values EntryValues(int source, const std::string& keyName) {
  const Place place = PlaceOf(source);
  return ReadValues(place.root, place.uninstall + "\\" + keyName, place.view);
}
bool EntryExists(int source, const std::string& keyName) {
  const Place place = PlaceOf(source);
  return KeyExists(place.root, place.uninstall + "\\" + keyName, place.view);
}

// Matches the source as well as the key name, because one key name may be listed once per source.
const UninstallItem* Listed(const std::string& keyName, int source) {
  for (int i = 0; i < nNumApps; ++i) {
    const UninstallItem* item = UninstallList_GetSortedItem(i);
    if (item->nSource == source && keyName == item->tcsKeyName) return item;
  }
  return nullptr;
}

int CountListed(const std::string& keyName) {
  int count = 0;
  // The comparison adds 1 or 0, so this counts the key name over all sources.
  for (int i = 0; i < nNumApps; ++i) count += keyName == UninstallList_GetSortedItem(i)->tcsKeyName;
  return count;
}

std::vector<BackupInfotag> InfotagsOf(const std::string& path) {
  const std::string bytes = ReadBinaryFile(path);
  BackupContents contents;
  // A decode failure is only recorded; the infotags of the partly filled contents are still
  // returned.
  EXPECT_EQ(BackupError::None, BackupFormat_Decode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                   bytes.size(), &contents));
  return contents.infotags;
}

// Returns the first .bak file found, or an empty string when there is none; callers delete earlier
// backups so that the first is the one just made.
std::string OnlyBackupIn(const std::string& directory) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((directory + "\\*.bak").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return "";
  const std::string path = directory + "\\" + found.cFileName;
  FindClose(find);
  return path;
}

int Backup(const std::string& keyName, const std::string& appName, int source) {
  std::string key = keyName, app = appName;
  // The copies give Backup_Create writable buffers, since it takes non-const char pointers.
  return Backup_Create(&key[0], &app[0], source);
}
int Restore(const std::string& path) {
  std::string copy = path;
  return Backup_Restore(&copy[0]);
}

class UninstallSources : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir temp;
  void SetUp() override { Backup_SetDirectoryForTests(temp.path().c_str()); }
  void TearDown() override {
    Backup_SetDirectoryForTests(nullptr);
    UninstallList_Clear();
    pfnIsWow64 = saved;
  }
  // Initialised when the fixture is constructed, before any test replaces pfnIsWow64, so TearDown
  // can put the original back.
  BOOL (*saved)() = pfnIsWow64;
};

}  // namespace

TEST_F(UninstallSources, OneKeyNameInTheMachinesAndTheUsersKeyIsTwoItemsEachRemovedAlone) {
  AddEntry(kSourceMachine, "Twin", "Twin for the machine");
  AddEntry(kSourceUser, "Twin", "Twin for me");
  ASSERT_TRUE(UninstallList_RefreshItems());
  const UninstallItem* machine = Listed("Twin", kSourceMachine);
  const UninstallItem* user = Listed("Twin", kSourceUser);
  ASSERT_TRUE(machine && user);
  EXPECT_STREQ("Twin for the machine", machine->tcsDisplayName);
  EXPECT_STREQ("Twin for me", user->tcsDisplayName);
  const int machineId = machine->nItemId;

  EXPECT_FALSE(DFL_IsRegkeyDeleted("Twin", kSourceUser));
  // Deleting the user's source must leave the machine's key and its Parts subkey untouched.
  ASSERT_TRUE(DFL_DeleteRegKey("Twin", kSourceUser));
  EXPECT_TRUE(DFL_IsRegkeyDeleted("Twin", kSourceUser));
  EXPECT_FALSE(DFL_IsRegkeyDeleted("Twin", kSourceMachine));
  EXPECT_TRUE(EntryExists(kSourceMachine, "Twin")) << "the machine's entry of the same name stays";
  EXPECT_TRUE(EntryExists(kSourceMachine, "Twin\\Parts"));

  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ(nullptr, Listed("Twin", kSourceUser));
  ASSERT_NE(nullptr, Listed("Twin", kSourceMachine));
  EXPECT_EQ(machineId, Listed("Twin", kSourceMachine)->nItemId) << "the unchanged item is not read again";
}

TEST_F(UninstallSources, AChangeInOneKeyReloadsOnlyThatItem) {
  AddEntry(kSourceMachine, "Twin", "Machine");
  AddEntry(kSourceUser, "Twin", "User");
  ASSERT_TRUE(UninstallList_RefreshItems());
  const int machineId = Listed("Twin", kSourceMachine)->nItemId;
  const int userId = Listed("Twin", kSourceUser)->nItemId;
  // Only the user's key gets a new write time, so only that item should be read again.
  SetText(HKEY_CURRENT_USER, std::string(kUserUninstall) + "\\Twin", 0, "DisplayName", "User renamed");
  ASSERT_TRUE(UninstallList_RefreshItems());
  ASSERT_TRUE(Listed("Twin", kSourceUser) && Listed("Twin", kSourceMachine));
  EXPECT_STREQ("User renamed", Listed("Twin", kSourceUser)->tcsDisplayName);
  EXPECT_NE(userId, Listed("Twin", kSourceUser)->nItemId);
  EXPECT_EQ(machineId, Listed("Twin", kSourceMachine)->nItemId);
}

TEST_F(UninstallSources, SizeComesFromTheCacheRecordElseFromEstimatedSize) {
  struct Case {
    const char* key;
    int source;
    // The cache record is looked up by key name alone.
    bool arpRecord;       // a cache record of 2 MiB under the same key name
    bool estimatedDword;  // "EstimatedSize" = 300 KB as REG_DWORD (else as text)
    std::int64_t expected;
  } cases[] = {
      {"CacheWins", kSourceMachine, true, true, 2 * 1024 * 1024},
      {"NoCache", kSourceMachine, false, true, 300 * 1024},
      {"TextEstimate", kSourceMachine, false, false, 0},
      // The cache knows the machine's entries only: a user's entry of the same name has its own size.
      {"CacheWins", kSourceUser, false, true, 300 * 1024},
  };
  for (const Case& c : cases) {
    AddEntry(c.source, c.key, std::string(c.key) + (c.source == kSourceUser ? " (user)" : ""));
    const Place place = PlaceOf(c.source);
    const std::string path = place.uninstall + "\\" + c.key;
    if (c.estimatedDword)
      SetDword(place.root, path, 0, "EstimatedSize", 300);
    else
      SetText(place.root, path, 0, "EstimatedSize", "300");
    // Each call sets the record of that key name, so the user's CacheWins case shows that a user
    // entry ignores a record of the same name.
    if (c.arpRecord) sandbox.SetArpRecordBytes(c.key, RegistrySandbox::ArpRecordBytes({2 * 1024 * 1024, ""}));
  }
  ASSERT_TRUE(UninstallList_RefreshItems());
  for (const Case& c : cases) {
    const UninstallItem* item = Listed(c.key, c.source);
    ASSERT_NE(nullptr, item) << c.key;
    EXPECT_EQ(c.expected, item->nSize) << c.key << " in source " << c.source;
  }
  // The 307200 bytes of NoCache are shown as 300 KB with one decimal.
  EXPECT_EQ("300.0 KB", FormatSizeText(Listed("NoCache", kSourceMachine)->nSize));
}

TEST_F(UninstallSources, ABackupOfAUsersEntryNamesItsKeyAndGoesBackThere) {
  AddEntry(kSourceUser, "Mine", "My program");
  const Values before = EntryValues(kSourceUser, "Mine");
  ASSERT_TRUE(Backup("Mine", "My program", kSourceUser));
  const std::string file = OnlyBackupIn(temp.path());
  ASSERT_FALSE(file.empty());
  const std::vector<BackupInfotag> tags = InfotagsOf(file);
  ASSERT_EQ(2u, tags.size());
  // Infotag values carry their terminating NUL, hence the lengths of 11 and 5.
  EXPECT_EQ((BackupInfotag{"Application Name", std::string("My program", 11)}), tags[0]);
  EXPECT_EQ((BackupInfotag{"Uninstall Key", std::string("HKCU", 5)}), tags[1]);

  ASSERT_TRUE(DFL_DeleteRegKey("Mine", kSourceUser));
  // The restore must rebuild the values and the Parts subkey in the user's key, and nothing in the
  // machine's key.
  ASSERT_TRUE(Restore(file));
  EXPECT_EQ(before, EntryValues(kSourceUser, "Mine"));
  EXPECT_EQ(std::string("My program part", 16), EntryValues(kSourceUser, "Mine\\Parts")["Part"]);
  EXPECT_FALSE(EntryExists(kSourceMachine, "Mine")) << "nothing lands in the machine's key";

  // A machine entry's backup keeps its single infotag.
  AddEntry(kSourceMachine, "Ours", "Our program");
  // Removes the first backup so OnlyBackupIn can only find the machine entry's backup.
  ASSERT_TRUE(DeleteFileA(file.c_str()));
  ASSERT_TRUE(Backup("Ours", "Our program", kSourceMachine));
  EXPECT_EQ(1u, InfotagsOf(OnlyBackupIn(temp.path())).size());
}

TEST_F(UninstallSources, ABackupNamingAnUnknownKeyIsNotRestoredAnywhere) {
  AddEntry(kSourceUser, "Mine", "My program");
  ASSERT_TRUE(Backup("Mine", "My program", kSourceUser));
  const std::string file = OnlyBackupIn(temp.path());
  std::string bytes = ReadBinaryFile(file);
  // Finds the stored label with its terminator and replaces its four letters, leaving the file's
  // length unchanged.
  const std::size_t at = bytes.find(std::string("HKCU", 5));
  ASSERT_NE(std::string::npos, at);
  bytes.replace(at, 4, "HKXX");
  // CREATE_ALWAYS truncates the file before the edited bytes are written back.
  HANDLE out = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(out);
  ASSERT_TRUE(DFL_DeleteRegKey("Mine", kSourceUser));

  // A label that names no source must make the restore fail without writing into any key.
  EXPECT_FALSE(Restore(file));
  EXPECT_FALSE(EntryExists(kSourceUser, "Mine"));
  EXPECT_FALSE(EntryExists(kSourceMachine, "Mine"));
}

TEST_F(UninstallSources, The64BitViewIsReadOnlyUnderWow64) {
  AddEntry(kSourceMachine, "Machine", "Machine program");
  // A lambda with no capture converts to the plain function pointer pfnIsWow64 holds.
  pfnIsWow64 = [] { return FALSE; };
  EXPECT_FALSE(UninstallSource_Available(kSourceMachine64));
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ(1, CountListed("Machine"));
  EXPECT_TRUE(DFL_IsRegkeyDeleted("Machine", kSourceMachine64)) << "no 64-bit view, no entry there";
  UninstallList_Clear();

  // The sandbox maps both views onto one key, so under WOW64 the entry shows in both.
  pfnIsWow64 = [] { return TRUE; };
  ASSERT_TRUE(UninstallList_RefreshItems());
  // Under WOW64 the one sandbox key shows as both a machine and a machine64 item; without the
  // 64-bit item exactly one remains.
  EXPECT_EQ(1, CountListed("Machine") - (Listed("Machine", kSourceMachine64) ? 1 : 0));
  EXPECT_NE(nullptr, Listed("Machine", kSourceMachine64));
}

// The real views ------------------------------------------------------------------------------------

namespace {

class Wow64Sources : public ::testing::Test {
 protected:
  // The process id in the key name keeps these real keys apart from those of any other process.
  std::string key = "ReverezavivWow64Test" + std::to_string(GetCurrentProcessId());
  TempDir temp;
  void SetUp() override {
    const char* throwaway = std::getenv("REVEREZAVIV_THROWAWAY_WOW64_PREFIX");
    // Runs only when the variable is exactly "1" and the 64-bit view is available.
    if (!throwaway || std::string(throwaway) != "1" || !UninstallSource_Available(kSourceMachine64))
      GTEST_SKIP() << "needs the throwaway 64-bit prefix of the test session";
    Backup_SetDirectoryForTests(temp.path().c_str());
  }
  void TearDown() override {
    Backup_SetDirectoryForTests(nullptr);
    UninstallList_Clear();
    // SHDeleteKeyA removes the key together with its Parts subkey in every source, whatever the
    // test left behind.
    for (int source = 0; source < kUninstallSourceCount; ++source) {
      const Place place = PlaceOf(source);
      HKEY uninstall = nullptr;
      if (RegOpenKeyExA(place.root, place.uninstall.c_str(), 0, KEY_ALL_ACCESS | place.view, &uninstall) ==
          ERROR_SUCCESS) {
        SHDeleteKeyA(uninstall, key.c_str());
        RegCloseKey(uninstall);
      }
    }
  }
};

}  // namespace

TEST_F(Wow64Sources, OneKeyNameInAllThreeKeysIsThreeItemsEachRemovedAlone) {
  // The last argument is EstimatedSize in kilobytes, so the expected sizes below are 32 * 1024, 64
  // * 1024 and 1024 bytes.
  AddEntry(kSourceMachine, key, "Thirty-two", 32);
  AddEntry(kSourceMachine64, key, "Sixty-four", 64);
  AddEntry(kSourceUser, key, "Just me", 1);
  ASSERT_TRUE(UninstallList_RefreshItems());
  ASSERT_EQ(3, CountListed(key));
  const struct {
    int source;
    const char* name;
    std::int64_t size;
  } expected[] = {{kSourceMachine, "Thirty-two", 32 * 1024},
                  {kSourceMachine64, "Sixty-four", 64 * 1024},
                  {kSourceUser, "Just me", 1024}};
  for (const auto& e : expected) {
    const UninstallItem* item = Listed(key, e.source);
    ASSERT_NE(nullptr, item) << e.name;
    EXPECT_STREQ(e.name, item->tcsDisplayName);
    EXPECT_EQ(e.size, item->nSize) << e.name;
  }

  // Removed one at a time, each removal touching its own key only.
  int left = 3;
  // Before each removal, the other sources' values are recorded; an already removed source reads
  // as an empty map, so the comparison still holds.
  for (int source : {kSourceMachine64, kSourceMachine, kSourceUser}) {
    std::map<int, Values> others;
    for (int other = 0; other < kUninstallSourceCount; ++other)
      if (other != source) others[other] = EntryValues(other, key);
    EXPECT_FALSE(DFL_IsRegkeyDeleted(key.c_str(), source));
    ASSERT_TRUE(DFL_DeleteRegKey(key.c_str(), source)) << "source " << source;
    EXPECT_TRUE(DFL_IsRegkeyDeleted(key.c_str(), source));
    EXPECT_FALSE(EntryExists(source, key));
    for (const auto& [other, values] : others)
      EXPECT_EQ(values, EntryValues(other, key)) << "source " << other;
    ASSERT_TRUE(UninstallList_RefreshItems());
    // Each refresh drops only the removed source's item: 3 becomes 2, then 1, then 0.
    EXPECT_EQ(--left, CountListed(key));
    EXPECT_EQ(nullptr, Listed(key, source));
  }
}

TEST_F(Wow64Sources, AChangeInOneViewReloadsOnlyThatItem) {
  AddEntry(kSourceMachine, key, "Thirty-two");
  AddEntry(kSourceMachine64, key, "Sixty-four");
  ASSERT_TRUE(UninstallList_RefreshItems());
  const int id32 = Listed(key, kSourceMachine)->nItemId;
  // Changes only the 64-bit view's key, so the 32-bit item keeps its id.
  SetText(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\" + key, KEY_WOW64_64KEY, "DisplayName",
          "Sixty-four renamed");
  ASSERT_TRUE(UninstallList_RefreshItems());
  ASSERT_TRUE(Listed(key, kSourceMachine) && Listed(key, kSourceMachine64));
  EXPECT_STREQ("Sixty-four renamed", Listed(key, kSourceMachine64)->tcsDisplayName);
  EXPECT_STREQ("Thirty-two", Listed(key, kSourceMachine)->tcsDisplayName);
  EXPECT_EQ(id32, Listed(key, kSourceMachine)->nItemId);
}

TEST_F(Wow64Sources, BackupsOf64BitAndUserEntriesGoBackToTheirOwnKeys) {
  // Each pass removes its key and its backup file at the end, so OnlyBackupIn sees only that
  // pass's backup.
  for (int source : {kSourceMachine64, kSourceUser}) {
    AddEntry(source, key, "Backed up");
    const Values values = EntryValues(source, key);
    const Values parts = EntryValues(source, key + "\\Parts");
    ASSERT_TRUE(Backup(key, "Backed up", source));
    const std::string file = OnlyBackupIn(temp.path());
    ASSERT_TRUE(DFL_DeleteRegKey(key.c_str(), source));
    ASSERT_TRUE(Restore(file)) << "source " << source;
    EXPECT_EQ(values, EntryValues(source, key));
    EXPECT_EQ(parts, EntryValues(source, key + "\\Parts"));
    // The restored entry must appear only in its own source.
    for (int other = 0; other < kUninstallSourceCount; ++other) {
      if (other != source) {
        EXPECT_FALSE(EntryExists(other, key)) << "source " << source << " into " << other;
      }
    }
    ASSERT_TRUE(DFL_DeleteRegKey(key.c_str(), source));
    DeleteFileA(file.c_str());
  }
}
