#include "catalogue/uninstall_list_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalogue/registry_win.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

EntrySpec Entry(const std::string& key, const std::string& name, const std::string& command = "notepad.exe") {
  return {key, {{"DisplayName", name}, {"UninstallString", command}}};
}

class UninstallListTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir dir;

  ~UninstallListTest() override {
    UninstallList_Clear();
    UninstallList_KeyTimeFn = REG_GetLastWriteTime;
  }

  std::vector<std::string> SortedNames() {
    std::vector<std::string> names;
    for (int i = 0; i < nNumApps; ++i) names.push_back(UninstallList_GetSortedItem(i)->tcsDisplayName);
    return names;
  }

  UninstallItem* ByKey(const std::string& key) {
    for (int i = 0; i < nNumApps; ++i)
      if (key == UninstallItems[i]->tcsKeyName) return UninstallItems[i];
    return nullptr;
  }
};

}  // namespace

TEST_F(UninstallListTest, LoadsEveryTextOfAnEntry) {
  sandbox.AddEntry({"Full",
                    {{"DisplayName", "Full App"},
                     {"UninstallString", "notepad.exe /u"},
                     {"DisplayVersion", "1.2"},
                     {"Publisher", "Pub"},
                     {"Contact", "Con"},
                     {"HelpTelephone", "555"},
                     {"Comments", "Com"},
                     {"HelpLink", "http://help.example.com"},
                     {"URLInfoAbout", "http://about.example.com"},
                     {"Readme", "c:\\readme.txt"},
                     {"InstallLocation", "c:\\full"},
                     {"DisplayIcon", "c:\\full\\icon.ico"}}});
  sandbox.AddEntry(
      {"Bare", {{"DisplayName", "Bare"}, {"UninstallString", "notepad.exe"}, {"Publisher", "  "}}});
  ASSERT_TRUE(UninstallList_RefreshItems());
  ASSERT_EQ(2, nNumApps);
  const UninstallItem* full = ByKey("Full");
  ASSERT_NE(nullptr, full);
  EXPECT_STREQ("Full App", full->tcsDisplayName);
  EXPECT_STREQ("notepad.exe /u", full->tcsUninstallString);
  EXPECT_STREQ("1.2", full->tcsDisplayVersion);
  EXPECT_STREQ("Pub", full->tcsPublisher);
  EXPECT_STREQ("Con", full->tcsContact);
  EXPECT_STREQ("555", full->tcsHelpTelephone);
  EXPECT_STREQ("Com", full->tcsComments);
  EXPECT_STREQ("http://help.example.com", full->tcsHelpLink);
  EXPECT_STREQ("http://about.example.com", full->tcsURLInfoAbout);
  EXPECT_STREQ("c:\\readme.txt", full->tcsReadme);
  EXPECT_STREQ("c:\\full", full->tcsInstallLocation);
  EXPECT_EQ(nullptr, full->tcsIconPath);  // looked up only for a row of the list view
  EXPECT_EQ(0, full->bSuspicious);
  const UninstallItem* bare = ByKey("Bare");
  ASSERT_NE(nullptr, bare);
  EXPECT_EQ(nullptr, bare->tcsPublisher);  // blank counts as absent, never an empty text
  EXPECT_EQ(nullptr, bare->tcsDisplayVersion);
  EXPECT_NE(full->nItemId, bare->nItemId);
  EXPECT_EQ(full, UninstallList_GetItem(full->nItemId));
}

TEST_F(UninstallListTest, EntriesWithoutUsableNameOrCommandAreLeftOutUntilMended) {
  sandbox.AddEntries({
      {"NoCommand", {{"DisplayName", "No Command"}}},
      {"BlankCommand", {{"DisplayName", "Blank Command"}, {"UninstallString", " \t "}}},
      {"NoName", {{"UninstallString", "notepad.exe"}}},
      {"DwordName", {{"DisplayName", std::string("\1\0\0\0", 4), REG_DWORD}, {"UninstallString", "x.exe"}}},
      {"ControlBytesName", {{"DisplayName", "\x01\x1f \t"}, {"UninstallString", "x.exe"}}},
      Entry("Good", "Good"),
  });
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ(std::vector<std::string>{"Good"}, SortedNames());

  sandbox.SetValue("NoCommand", {"UninstallString", "notepad.exe"});
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ((std::vector<std::string>{"Good", "No Command"}), SortedNames());
}

// The list's order is the one case rule's: every script folded to lower case, then the bytes. For
// ASCII that is A-Z folding (the underscore lies below the lower-case letters); lower-case Cyrillic no
// longer sorts after every upper-case name.
TEST_F(UninstallListTest, SortsByDisplayNameFoldingCaseInEveryScript) {
  const std::string archiver =
      "\xd0\x90\xd1\x80\xd1\x85\xd0\xb8\xd0\xb2\xd0\xb0\xd1\x82\xd0\xbe\xd1\x80";  // Архиватор
  const std::string antivirus =
      "\xd0\xb0\xd0\xbd\xd1\x82\xd0\xb8\xd0\xb2\xd0\xb8\xd1\x80\xd1\x83\xd1\x81";  // антивирус
  const std::string yandex = "\xd0\xaf\xd0\xbd\xd0\xb4\xd0\xb5\xd0\xba\xd1\x81";   // Яндекс
  const std::string upperUmlaut = "\xc3\x84rger", lowerUmlaut = "\xc3\xa4rmel";    // Ärger, ärmel
  sandbox.AddEntries({Entry("k1", "cherry"), Entry("k2", "aa"), Entry("k3", "Banana"), Entry("k4", "apple"),
                      Entry("k5", "a_b"), Entry("k6", lowerUmlaut), Entry("k7", yandex),
                      Entry("k8", archiver), Entry("k9", upperUmlaut), Entry("k10", antivirus)});
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ((std::vector<std::string>{"a_b", "aa", "apple", "Banana", "cherry", upperUmlaut, lowerUmlaut,
                                      antivirus, archiver, yandex}),
            SortedNames());
  EXPECT_EQ(nullptr, UninstallList_GetSortedItem(-1));
  EXPECT_EQ(nullptr, UninstallList_GetSortedItem(nNumApps));
}

TEST_F(UninstallListTest, ExpandableDisplayNameIsShownExpanded) {
  char programFiles[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableA("ProgramFiles", programFiles, MAX_PATH), 0u);
  sandbox.AddEntry(
      {"Exp", {{"DisplayName", "%ProgramFiles%\\Tool", REG_EXPAND_SZ}, {"UninstallString", "x.exe"}}});
  ASSERT_TRUE(UninstallList_RefreshItems());
  ASSERT_EQ(1, nNumApps);
  EXPECT_EQ(std::string(programFiles) + "\\Tool", UninstallItems[0]->tcsDisplayName);
}

TEST_F(UninstallListTest, RefreshRereadsOnlyChangedEntriesAndDropsVanishedOnes) {
  sandbox.AddEntries({Entry("A", "Alpha"), Entry("B", "Beta"), Entry("C", "Gamma"), Entry("D", "Delta")});
  ASSERT_TRUE(UninstallList_RefreshItems());
  const int alphaId = ByKey("A")->nItemId;
  const int betaId = ByKey("B")->nItemId;
  const int highest = nUnusedIndex;

  // Unchanged: same items, same ids.
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ(alphaId, ByKey("A")->nItemId);
  EXPECT_EQ(highest, nUnusedIndex);

  // A changed value gives a new item with a new id; two consecutive deletions both go. The change
  // comes at once: however soon after the load, it is seen.
  sandbox.SetValue("B", {"Comments", "changed"});
  sandbox.DeleteEntry("C");
  sandbox.DeleteEntry("D");
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta"}), SortedNames());
  EXPECT_EQ(alphaId, ByKey("A")->nItemId);
  EXPECT_NE(betaId, ByKey("B")->nItemId);
  EXPECT_STREQ("changed", ByKey("B")->tcsComments);
  EXPECT_EQ(nullptr, UninstallList_GetItem(betaId));

  // Everything deleted: an empty list, and ids go on from where they were.
  sandbox.DeleteEntry("A");
  sandbox.DeleteEntry("B");
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ(0, nNumApps);
  const int next = nUnusedIndex;
  sandbox.AddEntry(Entry("E", "Epsilon"));
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ(next, UninstallItems[0]->nItemId);
}

// Windows advances a key's write time once per clock increment (GetSystemTimeAdjustment, about 15.6 ms):
// a change made in the increment in which the entry was written, after the list read it, leaves the
// key's time as the item has it. Wine keeps key times to the microsecond, so the test reads them
// through a clock as coarse as Windows' and makes the change within the same increment.
static bool IncrementKeyTime(HKEY key, FILETIME* time) {
  if (!REG_GetLastWriteTime(key, time)) return false;
  DWORD adjustment = 0, increment = 0;
  BOOL disabled = FALSE;
  if (!GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || !increment) increment = 156250;
  ULONGLONG ticks = (static_cast<ULONGLONG>(time->dwHighDateTime) << 32) | time->dwLowDateTime;
  ticks -= ticks % increment;
  time->dwLowDateTime = static_cast<DWORD>(ticks);
  time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return true;
}

TEST_F(UninstallListTest, AChangeWithinTheClockIncrementOfTheLoadIsSeen) {
  UninstallList_KeyTimeFn = IncrementKeyTime;
  // Alpha's name takes more bytes in the program's UTF-8 than in the registry's UTF-16.
  sandbox.AddEntries(
      {Entry("A", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88"),
       Entry("B", "Beta")});
  const auto keyTime = [](const char* name) {
    HKEY key = nullptr;
    FILETIME time = {};
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKeyPath) + "\\" + name).c_str(), 0, KEY_READ,
                      &key) == ERROR_SUCCESS) {
      IncrementKeyTime(key, &time);
      RegCloseKey(key);
    }
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  // Load, change at once; again until the change falls in the increment the item was read with.
  bool sameIncrement = false;
  std::string comment;
  int betaId = -1;
  for (int round = 0; round < 20 && !sameIncrement; ++round) {
    ASSERT_TRUE(UninstallList_RefreshItems());
    const UninstallItem* beta = ByKey("B");
    ASSERT_NE(nullptr, beta);
    betaId = beta->nItemId;
    const ULONGLONG read = (static_cast<ULONGLONG>(beta->ftLastWriteTime.dwHighDateTime) << 32) |
                           beta->ftLastWriteTime.dwLowDateTime;
    comment = "changed " + std::to_string(round);
    sandbox.SetValue("B", {"Comments", comment});
    sameIncrement = keyTime("B") == read;
  }
  ASSERT_TRUE(sameIncrement) << "every change fell in a later clock increment";
  const int alphaId = ByKey("A")->nItemId;
  ASSERT_TRUE(UninstallList_RefreshItems());
  ASSERT_NE(nullptr, ByKey("B"));
  EXPECT_STREQ(comment.c_str(), ByKey("B")->tcsComments);
  EXPECT_NE(betaId, ByKey("B")->nItemId);
  EXPECT_EQ(alphaId, ByKey("A")->nItemId) << "unchanged, it keeps its item";
}

TEST_F(UninstallListTest, MissingUninstallKeyChangesNothing) {
  sandbox.AddEntry(Entry("A", "Alpha"));
  ASSERT_TRUE(UninstallList_RefreshItems());
  ASSERT_EQ(ERROR_SUCCESS,
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKeyPath) + "\\A").c_str()));
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKeyPath));
  EXPECT_FALSE(UninstallList_RefreshItems());
  EXPECT_EQ(1, nNumApps);
}

TEST_F(UninstallListTest, RemovingUnknownIdChangesNothingAndClearEmpties) {
  sandbox.AddEntries({Entry("A", "Alpha"), Entry("B", "Beta")});
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_TRUE(UninstallList_RemoveItem(12345));
  EXPECT_EQ(2, nNumApps);
  EXPECT_TRUE(UninstallList_RemoveItem(UninstallItems[0]->nItemId));
  EXPECT_EQ(std::vector<std::string>{"Beta"}, SortedNames());
  UninstallList_Clear();
  EXPECT_EQ(0, nNumApps);
}

TEST_F(UninstallListTest, SuspiciousFlagFollowsTheFilesOnDisk) {
  const std::string exe = dir.Touch("app\\uninst.exe");
  const std::string log = dir.Touch("app\\install.log");
  sandbox.AddEntries({
      Entry("Sound", "Sound", "\"" + exe + "\" \"" + log + "\""),
      Entry("GoneLog", "Gone Log", "\"" + exe + "\" \"" + dir.File("app\\gone.log") + "\""),
      Entry("GoneExe", "Gone Exe", dir.File("app\\gone.exe") + " /S"),
      Entry("OnPath", "On Path", "MsiExec.exe /X{00000000-0000-0000-0000-000000000000}"),
  });
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ(0, ByKey("Sound")->bSuspicious);
  EXPECT_NE(0, ByKey("GoneLog")->bSuspicious);
  EXPECT_NE(0, ByKey("GoneExe")->bSuspicious);
  EXPECT_EQ(0, ByKey("OnPath")->bSuspicious);
}

// Programs whose key names, names and folders are written in other scripts are listed as written,
// and flagged only when their uninstaller is really gone. The longest key name the registry takes,
// 255 Japanese characters, is 765 bytes in the program's text: more than the registry announces.
TEST_F(UninstallListTest, ProgramsNamedInAnyScriptAreListedAsWrittenAndFlaggedOnlyWhenGone) {
  std::string longest;
  for (int i = 0; i < 255; ++i) longest += "\xe6\x97\xa5";
  struct Case {
    std::string key;
    std::string name;
    std::string folder;  // below the scratch folder
    bool perUser;
  } cases[] = {
      {"\xe6\x9c\xa8\xe6\xbc\x8f\xe3\x82\x8c\xe6\x97\xa5",
       "\xe6\x9c\xa8\xe6\xbc\x8f\xe3\x82\x8c\xe6\x97\xa5 1.4",
       "\xe6\x9c\xa8\xe6\xbc\x8f\xe3\x82\x8c\xe6\x97\xa5\\\xe3\x83\x8e\xe3\x83\xbc\xe3\x83\x88",
       false},  // Japanese
      {"\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe",
       "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe \xd0\xa1\xd1\x82\xd1\x83\xd0\xb4\xd0\xb8\xd1\x8f",
       "\xd0\x97\xd0\xb0\xd1\x80\xd0\xbd\xd0\xb8\xd1\x86\xd0\xb0", false},  // wholly Cyrillic
      {"Metronome", "Pocket Metronome \xf0\x9f\x8e\xb5", "Metronome \xf0\x9f\x8e\xb5", false},  // an emoji
      {"Marszruta", "Marszruta Trip Planner", "Users\\\xc5\x81ukasz\\AppData\\Local\\Programs\\Marszruta",
       true},
      {longest, "\xce\x9c\xce\xb1\xce\xba\xcf\x81\xcf\x8d", "Long", false},  // Greek name
  };
  for (const Case& c : cases) {
    const std::string uninstaller = dir.Touch(c.folder + "\\uninst.exe");
    EntrySpec present = Entry(c.key, c.name, "\"" + uninstaller + "\" /S");
    EntrySpec gone =
        Entry(c.key + " gone", c.name + " gone", dir.File(c.folder + "\\gone\\uninst.exe") + " /S");
    if (c.key == longest) gone.keyName = std::string(longest, 0, 750) + " gone";  // still 255 characters
    present.perUser = gone.perUser = c.perUser;
    sandbox.AddEntries({present, gone});
  }
  ASSERT_TRUE(UninstallList_RefreshItems());
  ASSERT_EQ(2 * static_cast<int>(sizeof cases / sizeof cases[0]), nNumApps);
  for (const Case& c : cases) {
    const UninstallItem* present = ByKey(c.key);
    ASSERT_NE(nullptr, present) << c.name;
    EXPECT_EQ(c.name, present->tcsDisplayName);
    EXPECT_EQ(0, present->bSuspicious) << c.name;
    EXPECT_EQ(c.perUser ? kSourceUser : kSourceMachine, present->nSource) << c.name;
    const std::string goneKey = c.key == longest ? std::string(longest, 0, 750) + " gone" : c.key + " gone";
    const UninstallItem* gone = ByKey(goneKey);
    ASSERT_NE(nullptr, gone) << c.name;
    EXPECT_NE(0, gone->bSuspicious) << c.name;
  }
  // The names are the characters Windows shows, not bytes of another code page.
  HKEY key = nullptr;
  EXPECT_EQ(
      ERROR_SUCCESS,
      RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\u0424\u043e\u0442\u043e", 0,
                    KEY_READ, &key));
  if (key) RegCloseKey(key);
}

// The ANSI calls' limit of MAX_PATH counts characters: a path of 200 characters in Cyrillic is more
// than 260 bytes of the program's UTF-8, and still one they take.
TEST_F(UninstallListTest, ALongPathInAnotherScriptCountsItsCharactersNotItsBytes) {
  ASSERT_LT(dir.path().size(), 100u);
  // 200 characters in all, the folders' in Cyrillic, split in two (a Linux file name holds 255 bytes).
  const std::size_t letters = 200 - dir.path().size() - 2 - std::strlen("\\uninst.exe");
  std::string folder;
  for (std::size_t i = 0; i < letters; ++i) folder += i == letters / 2 ? "\\\xd0\x96" : "\xd0\x96";  // Ж
  const std::string exe = dir.Touch(folder + "\\uninst.exe");
  ASSERT_EQ(200u, Text_Wide(exe.c_str()).size());
  ASSERT_GT(exe.size(), 260u);
  const std::string log = dir.Touch(folder + "\\setup.log");
  sandbox.AddEntries({Entry("Present", "Present", exe + " /S"),
                      Entry("Logged", "Logged", "\"" + exe + "\" \"" + log + "\""),
                      Entry("Gone", "Gone", dir.File(folder + "\\gone.exe") + " /S")});
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ(0, ByKey("Present")->bSuspicious);
  EXPECT_EQ(0, ByKey("Logged")->bSuspicious);
  EXPECT_NE(0, ByKey("Gone")->bSuspicious);
}

TEST_F(UninstallListTest, SizesComeFromTheCacheRecord) {
  const std::int64_t GiB = 1024LL * 1024 * 1024;
  sandbox.AddEntries({
      {"Big", {{"DisplayName", "Big"}, {"UninstallString", "x.exe"}}, true, {5 * GiB, ""}},
      {"Mid", {{"DisplayName", "Mid"}, {"UninstallString", "x.exe"}}, true, {3 * GiB, ""}},
      {"Unknown", {{"DisplayName", "Unknown"}, {"UninstallString", "x.exe"}}, true, {-1, ""}},
      {"Small", {{"DisplayName", "Small"}, {"UninstallString", "x.exe"}}, true, {4000, ""}},
      Entry("NoRecord", "NoRecord"),
      Entry("Oversized", "Oversized"),
      Entry("Short", "Short"),
  });
  sandbox.SetArpRecordBytes("Oversized", RegistrySandbox::ArpRecordBytes({777, ""}) + std::string(2076, 'p'));
  sandbox.SetArpRecordBytes("Short", std::string(12, '\x01'));
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ(5 * GiB, ByKey("Big")->nSize);
  EXPECT_EQ(3 * GiB, ByKey("Mid")->nSize);
  EXPECT_EQ(0, ByKey("Unknown")->nSize);
  EXPECT_EQ(4000, ByKey("Small")->nSize);
  EXPECT_EQ(0, ByKey("NoRecord")->nSize);
  EXPECT_EQ(0, ByKey("Oversized")->nSize);  // more than the record can hold counts as no record
  EXPECT_EQ(0, ByKey("Short")->nSize);
}

TEST_F(UninstallListTest, OddRegistryContentIsReadSafely) {
  const std::string longKey(255, 'k');
  const std::string hugeComment(64 * 1024, 'c');
  sandbox.AddEntries({
      Entry(longKey, "Long Key"),
      {"NoNul", {{"DisplayName", "No Nul", REG_SZ, true}, {"UninstallString", "x.exe", REG_SZ, true}}},
      {"Huge",
       {{"DisplayName", "Huge"},
        {"UninstallString", "x.exe " + std::string(9000, 'a')},
        {"Comments", hugeComment}}},
      Entry("High\xc3\xa9\xf0\x9f\x8e\xb5", "Caf\xc3\xa9 \xf0\x9f\x8e\xb5"),
  });
  ASSERT_TRUE(UninstallList_RefreshItems());
  ASSERT_EQ(4, nNumApps);
  EXPECT_STREQ("Long Key", ByKey(longKey)->tcsDisplayName);
  EXPECT_STREQ("No Nul", ByKey("NoNul")->tcsDisplayName);
  EXPECT_STREQ("x.exe", ByKey("NoNul")->tcsUninstallString);
  EXPECT_EQ(hugeComment, ByKey("Huge")->tcsComments);
  EXPECT_STREQ("Caf\xc3\xa9 \xf0\x9f\x8e\xb5", ByKey("High\xc3\xa9\xf0\x9f\x8e\xb5")->tcsDisplayName);
}

TEST_F(UninstallListTest, EntriesPastTheListCapacityAreLeftOut) {
  for (int i = 0; i < kMaxUninstallItems + 10; ++i) {
    char key[32];
    wsprintfA(key, "Entry%05d", i);
    sandbox.AddEntry(Entry(key, key));
  }
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ(kMaxUninstallItems, nNumApps);
  // Room made by a removal is filled by the next refresh.
  sandbox.DeleteEntry("Entry00000");
  ASSERT_TRUE(UninstallList_RefreshItems());
  EXPECT_EQ(kMaxUninstallItems, nNumApps);
}
