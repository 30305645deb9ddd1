/*
 * Tests the backup code against a sandboxed registry and a scratch folder: entries below the
 * uninstall key are backed up into numbered .bak files with .reg twins, removed, restored and
 * compared with snapshots taken before. SetUp points the backup code at a backups folder under
 * temp, which it does not create, so tests that write their own files create it first. Single
 * tests swap two hooks, Backup_WriteTreeFn and registryApi, to make a restore fail part-way, and
 * TearDown puts both back along with the directory. HeldKey, read through RegHold_Read with wide
 * names, compares names and data that 8-bit calls would change. Raw files for damaged, old or odd
 * input are built with backup_bytes.
 */
#include "backup/backup_file_win.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "backup/backup_format.h"
#include "catalogue/registry_hold_win.h"
#include "catalogue/registry_key_tree_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"
#include "tests/backup/backup_bytes.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/registry_snapshot_win.h"

namespace {

using namespace backup_bytes;

// Relative to the root key, so the same path serves HKEY_LOCAL_MACHINE and, for per-user entries,
// HKEY_CURRENT_USER.
std::string EntryPath(const std::string& keyName) { return std::string(kUninstallKeyPath) + "\\" + keyName; }

using Snapshot = RegistrySnapshot;

Snapshot Take(HKEY parent, const std::string& path) { return TakeRegistrySnapshot(parent, path); }

Snapshot TakeEntry(const std::string& keyName) { return Take(HKEY_LOCAL_MACHINE, EntryPath(keyName)); }

void WriteBytes(const std::string& path, const std::string& bytes) {
  // Truncates and writes raw bytes; a failed open writes nothing and reports nothing, so callers
  // make the folder first.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The handle values the process would hand out next. Freed handle slots are reused, so a handle
// left open by the code under test takes one of them and changes the set.
// The key at path below the uninstall key as the wide calls read it, exactly.
HeldKey HoldOf(const std::wstring& path) {
  // The uninstall key is opened through the ANSI call and closed after the read; a failed read is
  // only EXPECTed and yields an empty HeldKey.
  HKEY uninstall = nullptr;
  RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_READ, &uninstall);
  HeldKey held;
  EXPECT_EQ(ERROR_SUCCESS, RegHold_Read(uninstall, path, 0, &held));
  RegCloseKey(uninstall);
  return held;
}

bool Same(const HeldKey& a, const HeldKey& b) {
  // Values and subkeys are compared by position, so the same contents in another order count as
  // different; subkeys recurse the same way.
  if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size())
    return false;
  for (std::size_t i = 0; i < a.values.size(); ++i)
    if (a.values[i].name != b.values[i].name || a.values[i].type != b.values[i].type ||
        a.values[i].data != b.values[i].data)
      return false;
  for (std::size_t i = 0; i < a.subkeys.size(); ++i)
    if (!Same(a.subkeys[i], b.subkeys[i])) return false;
  return true;
}

void SetWide(const std::wstring& path, const std::wstring& name, DWORD type, const std::string& data) {
  // Written through the wide calls so a name can hold a lone surrogate, which no 8-bit text
  // carries, and data goes in as raw bytes, so REG_SZ data may have an odd length or lack its
  // terminator. Unlike Set, the whole path is created in one call.
  HKEY key = nullptr;
  const std::wstring full = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + path;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, full.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  EXPECT_EQ(ERROR_SUCCESS,
            RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())));
  RegCloseKey(key);
}

// Writes the key without the last value of its root, then is refused, as Windows refuses a value for
// want of rights: a restore that fails part-way.
bool RefusedPartWay(HKEY parent, const KeyTree& key, REGSAM view) {
  KeyTree part = key;
  // The copy loses only its root's last value, and false is returned whatever the write did; a
  // root without values is written whole and still reported as refused.
  if (!part.values.empty()) part.values.pop_back();
  RegKeyTree_Write(parent, part, view);
  return false;
}

LONG WINAPI RefuseDeletingA(HKEY parent, LPCWSTR name, REGSAM view, DWORD reserved) {
  // lstrcmpW matches only a key named exactly A; every other deletion goes through to the
  // platform's function, so removing an entry fails only when it reaches such a subkey.
  return lstrcmpW(name, L"A") == 0 ? ERROR_ACCESS_DENIED
                                   : kRegistryPlatform.deleteKey(parent, name, view, reserved);
}

std::set<HKEY> NextHandles() {
  // All 64 keys are opened before any is closed, so each gets its own handle; the vector starts as
  // nulls, so a failed open shrinks the set, which the caller checks against 64.
  std::vector<HKEY> probes(64);
  for (HKEY& probe : probes) RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_READ, &probe);
  for (HKEY probe : probes) RegCloseKey(probe);
  return std::set<HKEY>(probes.begin(), probes.end());
}

class BackupFileTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir temp;
  std::string directory = temp.path() + "\\backups";

  void SetUp() override { Backup_SetDirectoryForTests(directory.c_str()); }
  void TearDown() override {
    Backup_SetDirectoryForTests(nullptr);
    Backup_WriteTreeFn = RegKeyTree_Write;
    registryApi = kRegistryPlatform;
  }

  std::vector<std::string> Files() const {
    // Plain files only, sorted by name; a folder that does not exist yet gives an empty list.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((directory + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string File(const std::string& name) const { return directory + "\\" + name; }

  // Sets a value below the uninstall key, creating the keys on the way one level at a time (the ANSI
  // calls take at most 260 characters of path at once, and a key name alone may have 255).
  void Set(const std::string& path, const std::string& name, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_ALL_ACCESS, &key));
    // Each pass handles one segment: for "Merge\Sub" the first takes "Merge" (end 5, next start
    // 6), the second "Sub" (end 9, start 10, past the size), and the loop ends holding the last
    // segment's key.
    for (std::size_t start = 0; start <= path.size();) {
      std::size_t end = path.find('\\', start);
      if (end == std::string::npos) end = path.size();
      HKEY child = nullptr;
      const LONG status = RegCreateKeyExA(key, path.substr(start, end - start).c_str(), 0, nullptr, 0,
                                          KEY_ALL_ACCESS, nullptr, &child, nullptr);
      // The parent is closed before the status is checked, so an ASSERT that returns leaves no
      // handle open.
      RegCloseKey(key);
      ASSERT_EQ(ERROR_SUCCESS, status) << path;
      key = child;
      start = end + 1;
    }
    EXPECT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())));
    RegCloseKey(key);
  }

  static int Create(std::string keyName, std::string appName) {
    // Takes the strings by value because Backup_Create takes writable char pointers; it works on
    // these copies.
    return Backup_Create(&keyName[0], &appName[0]);
  }
  static int Restore(std::string path) { return Backup_Restore(&path[0]); }
};

}  // namespace

TEST_F(BackupFileTest, RoundTripRestoresEveryKeyAndValueByteForByte) {
  std::string allBytes, highBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
  for (int b = 128; b < 256; ++b) highBytes.push_back(static_cast<char>(b));

  // Names and texts in other scripts are UTF-8, the process's code page; binary data is any bytes.
  const std::string otherText =
      "\xce\xa9 \xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb5";
  const std::string entry = "Complex \xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 Suite";
  Set(entry, "DisplayName", REG_SZ, S("Complex Suite"));
  Set(entry, "", REG_SZ, S("the default value"));
  // Empty data of both a text and a binary type, with no terminator even for REG_SZ.
  Set(entry, "EmptyText", REG_SZ, "");
  Set(entry, "EmptyBinary", REG_BINARY, "");
  Set(entry, "Expand", REG_EXPAND_SZ, S("%ProgramFiles%\\Suite"));
  Set(entry, "Binary", REG_BINARY, allBytes);
  Set(entry, "Dword", REG_DWORD, U32(0xdeadbeef));
  Set(entry, "BigEndian", REG_DWORD_BIG_ENDIAN, "\x01\x02\x03\x04");
  Set(entry, "Qword", REG_QWORD, "\x01\x02\x03\x04\x05\x06\x07\x08");
  Set(entry, "Multi", REG_MULTI_SZ, std::string("one\0two\0\0", 9));
  Set(entry, "None", REG_NONE, "raw");
  Set(entry, "BigBinary", REG_BINARY, std::string(100000, '\x5a') + allBytes);
  Set(entry, "BigText", REG_SZ, S(std::string(20000, 't').c_str()));
  Set(entry, "High " + otherText, REG_SZ, S(("text " + otherText).c_str()));
  Set(entry, "Multi " + otherText, REG_MULTI_SZ, otherText + '\0' + otherText + '\0' + '\0');
  // A value name of 16383 characters, the longest a backup accepts; one more is refused in the
  // damaged-file test.
  Set(entry, std::string(16383, 'n'), REG_DWORD, U32(1));
  // A key name of 255 characters, reached by Set one level at a time; 256 is refused in the
  // damaged-file test.
  Set(entry + "\\" + std::string(255, 'k'), "InLongKey", REG_SZ, S("x"));
  Set(entry + "\\High " + otherText, "", REG_BINARY, highBytes);
  for (int i = 0; i < 40; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Sibling%02d", i);
    Set(entry + "\\Siblings\\" + name, "Index", REG_DWORD, U32(static_cast<std::uint32_t>(i)));
  }
  std::string level = entry;
  for (int depth = 1; depth <= 7; ++depth) {
    level += "\\Level" + std::to_string(depth);
    Set(level, "Depth", REG_DWORD, U32(static_cast<std::uint32_t>(depth)));
    Set(level, "", REG_SZ, S("level default"));
  }
  // An empty key with no values at all, deep in the tree.
  sandbox.AddEntry({entry + "\\Level1\\Empty", {}});

  const Snapshot before = TakeEntry(entry);
  ASSERT_TRUE(before.exists);
  // 4 and 16 match the root's direct subkeys (the long-named key, the High key, Siblings and
  // Level1) and the sixteen values set on the root above.
  ASSERT_EQ(4u, before.keys.size());
  ASSERT_EQ(16u, before.values.size());
  ASSERT_EQ(1, Create(entry, "Complex Suite"));
  std::vector<std::string> files = Files();
  std::sort(files.begin(), files.end());
  ASSERT_EQ((std::vector<std::string>{"backup0000.bak", "backup0000.reg"}), files) << "with its .reg twin";
  // The entry is removed completely, so the restore has to rebuild every key.
  ASSERT_EQ(ERROR_SUCCESS, SHDeleteKeyA(HKEY_LOCAL_MACHINE, EntryPath(entry).c_str()));
  ASSERT_FALSE(TakeEntry(entry).exists);

  ASSERT_EQ(1, Restore(File("backup0000.bak")));
  EXPECT_TRUE(before == TakeEntry(entry));

  // Decoded as the format code reads it: the infotags come in this order, and the UTF-8 mark is
  // there because names and texts are not ASCII.
  const std::string bytes = ReadBinaryFile(File("backup0000.bak"));
  BackupContents contents;
  ASSERT_EQ(BackupError::None, BackupFormat_Decode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                   bytes.size(), &contents));
  EXPECT_EQ((std::vector<BackupInfotag>{{"Application Name", S("Complex Suite")}, {"Encoding", S("UTF-8")}}),
            contents.infotags);
  // The root record holds the entry's key name, not its path below the root.
  EXPECT_EQ(entry, contents.root.name);
}

// Names in any script, for the machine and for one user: backed up, removed and restored byte for
// byte, under the very names Windows shows (read back through the wide calls). The file says that
// it holds UTF-8; only plain ASCII files stay unmarked (the golden files pin those).
TEST_F(BackupFileTest, EntriesNamedInAnyScriptRestoreAsTheyWere) {
  struct Case {
    std::string keyName;
    std::wstring wideKeyName;
    std::string displayName;
    std::string folder;
    int source;
  } cases[] = {
      {"\xe6\x9c\xa8\xe6\xbc\x8f\xe3\x82\x8c\xe6\x97\xa5", L"\u6728\u6f0f\u308c\u65e5",
       "\xe6\x9c\xa8\xe6\xbc\x8f\xe3\x82\x8c\xe6\x97\xa5 1.4",
       "C:\\Program Files\\\xe6\x9c\xa8\xe6\xbc\x8f\xe3\x82\x8c\xe6\x97\xa5", kSourceMachine},
      {"\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe", L"\u0424\u043e\u0442\u043e",
       "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe \xd0\xa1\xd1\x82\xd1\x83\xd0\xb4\xd0\xb8\xd1\x8f",
       "C:\\Program Files\\\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe", kSourceMachine},
      {"Metronome \xf0\x9f\x8e\xb5", L"Metronome \U0001F3B5", "Pocket Metronome \xf0\x9f\x8e\xb5",
       "C:\\Program Files\\Metronome", kSourceMachine},
      {"Marszruta", L"Marszruta", "Marszruta",
       "C:\\users\\\xc5\x81ukasz\\AppData\\Local\\Programs\\Marszruta", kSourceUser},
  };
  // No backup is deleted in the loop, so case n is in the n-th file name.
  int counter = 0;
  for (const Case& c : cases) {
    const HKEY root = c.source == kSourceUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    EntrySpec entry{c.keyName,
                    {{"DisplayName", c.displayName},
                     {"UninstallString", "\"" + c.folder + "\\uninst.exe\" /S"},
                     {"InstallLocation", c.folder},
                     {"Folders", c.folder + '\0' + c.displayName, REG_MULTI_SZ},
                     {c.displayName, "\xd0\xa4\xf0\x9f\x8e", REG_BINARY}}};  // bytes, not text
    entry.perUser = c.source == kSourceUser;
    sandbox.AddEntry(entry);
    EntrySpec sub{c.keyName + "\\" + c.displayName, {{"", c.folder}}};
    sub.perUser = entry.perUser;
    sandbox.AddEntry(sub);
    const Snapshot before = Take(root, EntryPath(c.keyName));
    ASSERT_TRUE(before.exists) << c.displayName;

    std::string keyName = c.keyName, appName = c.displayName;
    // The source picks the root the entry is read from and restored to.
    ASSERT_EQ(1, Backup_Create(&keyName[0], &appName[0], c.source)) << c.displayName;
    const std::string file = File(Backup_FileName(counter++));
    const std::string bytes = ReadBinaryFile(file);
    BackupContents contents;
    ASSERT_EQ(BackupError::None, BackupFormat_Decode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                     bytes.size(), &contents));
    // The last case's key name is ASCII but its folder texts are not, so its file is marked too.
    EXPECT_EQ(BackupText::Utf8, BackupFormat_TextOf(contents)) << c.displayName;
    EXPECT_EQ(c.keyName, contents.root.name);

    ASSERT_EQ(ERROR_SUCCESS, SHDeleteKeyA(root, EntryPath(c.keyName).c_str()));
    ASSERT_EQ(1, Restore(file)) << c.displayName;
    EXPECT_TRUE(before == Take(root, EntryPath(c.keyName))) << c.displayName;
    // Opening by the wide name shows the restored key bears the same UTF-16 name, not one decoded
    // from the bytes in another code page.
    HKEY key = nullptr;
    const std::wstring path = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + c.wideKeyName;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key)) << c.displayName;
    if (key) RegCloseKey(key);
  }
}

// A backup made before UTF-8 (or on a Windows that ignores the manifest) holds its texts in the
// machine's ANSI code page without a mark, 1252 here: it restores to the names it was made from, and
// its binary data stays as it was.
TEST_F(BackupFileTest, UnmarkedOldBackupIsReadInTheMachinesCodePage) {
  // The bytes written below are code page 1252 text, so the checks hold only in such a locale.
  ASSERT_EQ(1252u, Text_SystemAnsiCodePage()) << "the test prefix runs in a Western locale";
  const std::string oelkaennchen = "\xd6lk\xe4nnchen";  // code page 1252
  CreateDirectoryA(directory.c_str(), nullptr);
  const std::string path = File("old.bak");
  // The only infotag is the application name: with no Encoding tag, the file is unmarked.
  WriteBytes(path, Header(1) + Tag("Application Name", S(oelkaennchen.c_str())) +
                       Key(oelkaennchen,
                           {Key("Gr\xf6\xdf"
                                "e",
                                {}, {})},
                           {Value("DisplayName", REG_SZ, S((oelkaennchen + " 2.0").c_str())),
                            Value("Sch\xe4"
                                  "den",
                                  REG_BINARY, "\xd6\xe4")}));
  ASSERT_EQ(1, Restore(path));

  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\u00d6lk\u00e4nnchen", 0,
                          KEY_READ, &key));
  wchar_t name[64] = {};
  DWORD size = sizeof name;
  // Read back through the wide calls, the names and the text are the 1252 bytes converted to
  // UTF-16.
  EXPECT_EQ(ERROR_SUCCESS,
            RegQueryValueExW(key, L"DisplayName", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size));
  EXPECT_STREQ(L"\u00d6lk\u00e4nnchen 2.0", name);
  unsigned char data[8] = {};
  size = sizeof data;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key,
                                            L"Sch\u00e4"
                                            L"den",
                                            nullptr, nullptr, data, &size));
  // The REG_BINARY data is the two bytes as written, not converted as the texts are.
  EXPECT_EQ(std::string("\xd6\xe4"), std::string(reinterpret_cast<char*>(data), size));
  HKEY sub = nullptr;
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(key,
                                         L"Gr\u00f6\u00df"
                                         L"e",
                                         0, KEY_READ, &sub));
  if (sub) RegCloseKey(sub);
  RegCloseKey(key);
}

// Names are limited in UTF-16 units: a key name of 255 Japanese characters takes 765 bytes in a
// marked file, and no more.
TEST_F(BackupFileTest, MarkedFilesAllowThreeBytesPerCharacterOfAName) {
  std::string longest;
  // 255 characters of three UTF-8 bytes each: 765 bytes, but 255 UTF-16 units.
  for (int i = 0; i < 255; ++i) longest += "\xe6\x97\xa5";
  Set(longest, "DisplayName", REG_SZ, S("Long"));
  ASSERT_EQ(1, Create(longest, "Long"));
  sandbox.DeleteEntry(longest);
  ASSERT_EQ(1, Restore(File("backup0000.bak")));
  // Opened below the uninstall key: a path holding a name of 255 characters is too long at once.
  HKEY uninstall = nullptr, restored = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_READ, &uninstall));
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(uninstall, longest.c_str(), 0, KEY_READ, &restored));
  if (restored) RegCloseKey(restored);
  RegCloseKey(uninstall);

  const std::string marked = Header(1) + Tag("Encoding", S("UTF-8"));
  CreateDirectoryA(directory.c_str(), nullptr);
  // In a marked file, a key name one character longer, 256 units, is refused.
  WriteBytes(File("over.bak"), marked + Key(longest + "x", {}, {}));
  EXPECT_EQ(0, Restore(File("over.bak")));
  // The same 765 bytes in a file without the mark are over its limit of 255.
  WriteBytes(File("unmarked.bak"), Header(0) + Key(longest, {}, {}));
  EXPECT_EQ(0, Restore(File("unmarked.bak")));
}

TEST_F(BackupFileTest, WrittenFilesMatchTheGoldenFiles) {
  struct Case {
    const char* golden;
    EntrySpec entry;
    const char* appName;
  } cases[] = {
      {"foo.bak", {"Foo", {{"DisplayName", "Foo"}}}, "Foo"},
      {"empty_entry.bak", {"Empty", {}}, ""},
      {"default_value.bak", {"Tool", {{"", "C:\\Tool\\tool.exe"}}}, "Tool 1.0"},
  };
  // Backups are taken in case order, so case n is checked in the n-th file name.
  int counter = 0;
  for (const Case& c : cases) {
    sandbox.AddEntry(c.entry);
    ASSERT_EQ(1, Create(c.entry.keyName, c.appName)) << c.golden;
    // Each backup takes the next free name.
    EXPECT_EQ(Golden(c.golden), ReadBinaryFile(File(Backup_FileName(counter++)))) << c.golden;
  }
  // Each backup also wrote a .reg twin, which the goldens do not cover.
  EXPECT_EQ(6u, Files().size()) << "three backups and their .reg twins";
}

TEST_F(BackupFileTest, NewBackupTakesTheFirstFreeName) {
  CreateDirectoryA(directory.c_str(), nullptr);
  // Files of any content hold their names: 0000 and 0002 are taken, so the two backups land in
  // 0001 and 0003.
  WriteBytes(File("backup0000.bak"), "taken");
  WriteBytes(File("backup0002.bak"), "taken");
  sandbox.AddEntry({"Foo", {{"DisplayName", "Foo"}}});
  ASSERT_EQ(1, Create("Foo", "Foo"));
  EXPECT_EQ(Golden("foo.bak"), ReadBinaryFile(File("backup0001.bak")));
  ASSERT_EQ(1, Create("Foo", "Foo"));
  EXPECT_EQ(Golden("foo.bak"), ReadBinaryFile(File("backup0003.bak")));
  EXPECT_EQ("taken", ReadBinaryFile(File("backup0002.bak")));
}

TEST_F(BackupFileTest, FailedBackupLeavesNoFile) {
  sandbox.AddEntry({"Outer\\Inner", {{"DisplayName", "Inner"}}});
  // A missing key, an empty name and a name with a backslash are refused, the last even though
  // that nested key exists.
  for (const char* keyName : {"Missing", "", "Outer\\Inner"}) {
    EXPECT_EQ(0, Create(keyName, "App")) << keyName;
    EXPECT_TRUE(Files().empty()) << keyName;
  }
  // No uninstall key at all.
  ASSERT_EQ(ERROR_SUCCESS, SHDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKeyPath));
  EXPECT_EQ(0, Create("Outer", "App"));
  EXPECT_TRUE(Files().empty());
}

// A restore over an entry that exists replaces it: the entry as it is is backed up first (the next
// backup file), and values and subkeys the backup does not hold go. That backup undoes the restore.
TEST_F(BackupFileTest, RestoreReplacesAnExistingEntryAfterBackingItUp) {
  Set("Merge", "Shared", REG_SZ, S("from backup"));
  Set("Merge\\Sub", "X", REG_DWORD, U32(1));
  const Snapshot backedUp = TakeEntry("Merge");
  // backup0000 holds the entry as first set, before the changes below.
  ASSERT_EQ(1, Create("Merge", "Merge"));
  Set("Merge", "Shared", REG_SZ, S("changed since"));
  Set("Merge", "QuietUninstallString", REG_SZ, S("added since"));
  Set("Merge\\Sub", "Y", REG_DWORD, U32(2));
  Set("Merge\\Other", "Z", REG_DWORD, U32(3));
  const Snapshot changed = TakeEntry("Merge");

  // Restoring over an existing entry reports that it existed, and the entry becomes exactly the
  // backup, so the added values and the Other key are gone.
  const EntryRestoreResult result = Backup_RestoreEntry(File("backup0000.bak").c_str());
  EXPECT_EQ(EntryRestore::kRestored, result.outcome);
  EXPECT_TRUE(result.existed);
  EXPECT_TRUE(backedUp == TakeEntry("Merge"));
  ASSERT_EQ(
      (std::vector<std::string>{"backup0000.bak", "backup0000.reg", "backup0001.bak", "backup0001.reg"}),
      Files())
      << "the entry as it was is in a backup of its own, with its twin";
  // Restoring the backup made by that restore brings the changed entry back.
  ASSERT_EQ(1, Restore(File("backup0001.bak")));
  EXPECT_TRUE(changed == TakeEntry("Merge"));
}

// A restore refused part-way puts the entry back exactly as it was held (or removes what it wrote
// when there was none); the backup of the entry as it was stays. Refused while writing the backup's
// tree, and refused while removing the entry it replaces.
TEST_F(BackupFileTest, RestoreRefusedPartWayLeavesTheEntryExactlyAsItWas) {
  Set("Victim", "DisplayName", REG_SZ, S("Old"));
  Set("Victim\\A", "X", REG_DWORD, U32(1));
  ASSERT_EQ(1, Create("Victim", "Victim"));
  const std::string backup = File("backup0000.bak");
  Set("Victim", "DisplayName", REG_SZ, S("New"));
  Set("Victim\\B", "Y", REG_SZ, S("since"));
  // A value written through the wide calls, with a non-ASCII name and four bytes that are the
  // UTF-16 text "ab" with no terminating zero; only HeldKey compares such data exactly.
  SetWide(L"Victim", L"No terminator \u0424", REG_SZ, std::string("a\0b\0", 4));
  const HeldKey before = HoldOf(L"Victim");

  // First refusal: writing the backup's tree stops before its last root value.
  Backup_WriteTreeFn = RefusedPartWay;
  EntryRestoreResult result = Backup_RestoreEntry(backup.c_str());
  EXPECT_EQ(EntryRestore::kUndone, result.outcome);
  EXPECT_TRUE(result.existed);
  EXPECT_TRUE(Same(before, HoldOf(L"Victim")));
  // backup0000 and its twin, plus the backup of the entry as it was, made by the restore, and its
  // twin.
  EXPECT_EQ(4u, Files().size()) << "the backup of the entry as it was, and its twin, stay";

  Backup_WriteTreeFn = RegKeyTree_Write;
  // Second refusal: the tree is written, but deleting subkey A while the replaced entry is removed
  // is denied.
  registryApi.deleteKey = RefuseDeletingA;
  result = Backup_RestoreEntry(backup.c_str());
  EXPECT_EQ(EntryRestore::kUndone, result.outcome);
  EXPECT_TRUE(Same(before, HoldOf(L"Victim")));
  registryApi = kRegistryPlatform;

  // Third: with no entry there, a refused write must remove what it wrote, and existed reports
  // false.
  sandbox.DeleteEntry("Victim");
  Backup_WriteTreeFn = RefusedPartWay;
  result = Backup_RestoreEntry(backup.c_str());
  EXPECT_EQ(EntryRestore::kUndone, result.outcome);
  EXPECT_FALSE(result.existed);
  EXPECT_FALSE(TakeEntry("Victim").exists) << "what the restore wrote is gone again";
}

// A backup file holds 8-bit text: what would not come back as the same UTF-16 fails the backup and is
// named, and no file is left. The wide calls read such names and data as they are; the 8-bit ones
// would have changed them silently.
TEST_F(BackupFileTest, WhatABackupFileCannotHoldExactlyFailsTheBackupAndIsNamed) {
  Set("Exact", "DisplayName", REG_SZ, S("Exact"));
  ASSERT_EQ(1, Create("Exact", "Exact"));
  const std::string backup = File("backup0000.bak");
  SetWide(L"Exact", L"Odd", REG_SZ, std::string("ab\0", 3));  // three bytes: no whole UTF-16 text
  SetWide(L"Exact", std::wstring(L"Half") + L'\xd800', REG_SZ, std::string("x\0", 2));  // a lone surrogate
  SetWide(std::wstring(L"Exact\\Sub") + L'\xdc00', L"", REG_DWORD, U32(1));
  const HeldKey held = HoldOf(L"Exact");
  std::vector<std::string> inexact;
  // Backing up the held tree returns 0 and names all three items; a value is named by its key
  // path, " : " and the value name.
  EXPECT_EQ(0, Backup_CreateFromHold(held, "Exact", kSourceMachine, &inexact));
  ASSERT_EQ(3u, inexact.size());
  std::sort(inexact.begin(), inexact.end());
  // The names holding a surrogate are checked only up to it.
  EXPECT_EQ(0u, inexact[0].find("Exact : Half")) << inexact[0];
  EXPECT_EQ("Exact : Odd", inexact[1]);
  EXPECT_EQ(0u, inexact[2].find("Exact\\Sub")) << inexact[2];
  // Backup_Create on the same entry fails too, and no file joins the first backup and its twin.
  EXPECT_EQ(0, Create("Exact", "Exact"));
  EXPECT_EQ((std::vector<std::string>{"backup0000.bak", "backup0000.reg"}), Files());
  // Nor is such an entry replaced by a restore, which must back it up first.
  const EntryRestoreResult result = Backup_RestoreEntry(backup.c_str());
  // The refused restore reports the same three items and changes nothing.
  EXPECT_EQ(EntryRestore::kNotBackedUp, result.outcome);
  EXPECT_EQ(3u, result.inexact.size());
  EXPECT_TRUE(Same(held, HoldOf(L"Exact")));
  EXPECT_EQ((std::vector<std::string>{"backup0000.bak", "backup0000.reg"}), Files());
}

TEST_F(BackupFileTest, DamagedFilesAreRefusedWithTheRegistryUntouched) {
  Set("Victim", "", REG_BINARY, "\x01\x02");  // the root's one value: the last record of the file
  Set("Victim\\A", "Size", REG_DWORD, U32(5));
  Set("Victim\\A\\Deeper", "Path", REG_EXPAND_SZ, S("%TEMP%"));
  Set("Victim\\B", "Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
  ASSERT_EQ(1, Create("Victim", "Victim"));
  // The good file's bytes are the base of every damaged copy below.
  const std::string good = ReadBinaryFile(File("backup0000.bak"));
  sandbox.DeleteEntry("Victim");
  // The whole uninstall key, with Victim removed, is what every refused restore must leave.
  const Snapshot untouched = Take(HKEY_LOCAL_MACHINE, kUninstallKeyPath);
  const std::string damaged = File("damaged.bak");

  auto expectRefused = [&](const std::string& bytes, const std::string& what) {
    WriteBytes(damaged, bytes);
    EXPECT_EQ(0, Restore(damaged)) << what;
    EXPECT_TRUE(untouched == Take(HKEY_LOCAL_MACHINE, kUninstallKeyPath)) << what;
  };
  // Every prefix of the good file, from empty to one byte short, is refused.
  for (std::size_t size = 0; size < good.size(); ++size)
    expectRefused(good.substr(0, size), "cut at " + std::to_string(size));
  // The first eight bytes are the magic that Header writes.
  for (int i = 0; i < 8; ++i) {
    std::string bad = good;
    bad[i] = '?';
    expectRefused(bad, "magic byte " + std::to_string(i));
  }
  // Bytes 8 to 11 hold the version; Header writes 1, and both 0 and 2 are refused.
  for (std::uint32_t version : {0u, 2u})
    expectRefused(good.substr(0, 8) + U32(version) + good.substr(12), "version");
  // The last value record's data length points past the end of the file.
  const std::string lastData = "\x01\x02";
  // The root's one value has an empty name, so its record ends with the data length and the two
  // data bytes: the length starts six bytes from the end.
  const std::size_t lastLength = good.size() - lastData.size() - 4;
  // A length of 2 confirms the offset before it is changed.
  ASSERT_EQ(U32(2), good.substr(lastLength, 4));
  // 3 runs one byte past the end; the others are the largest signed and unsigned 32-bit values.
  for (std::uint32_t length : {3u, 0x7fffffffu, 0xffffffffu})
    expectRefused(good.substr(0, lastLength) + U32(length) + lastData,
                  "data length " + std::to_string(length));
  // Records built by hand that break the name rules: a backslash, 256 characters for a key, 16384
  // for a value, an embedded zero byte.
  expectRefused(Header(0) + Key("Too\\Deep", {}, {}), "backslash in a key name");
  expectRefused(Header(0) + Key(std::string(256, 'k'), {}, {}), "key name over 255");
  expectRefused(Header(0) + Key("K", {}, {Value(std::string(16384, 'v'), 1, S("x"))}),
                "value name over 16383");
  expectRefused(Header(0) + Key(std::string("Evil\0", 5), {}, {}), "zero byte in a key name");
  expectRefused("", "empty file");
  // A file that does not exist fails the same way.
  EXPECT_EQ(0, Restore(File("missing.bak")));

  WriteBytes(damaged, good);
  // The intact bytes still restore through the same call, so the refusals came from the damage.
  EXPECT_EQ(1, Restore(damaged));
  EXPECT_TRUE(TakeEntry("Victim\\A\\Deeper").exists);
}

TEST_F(BackupFileTest, IntactBackupWithPaddingAfterItRestores) {
  // The file ends after its root key record; what a copy or transfer appended is not read.
  Set("Padded", "DisplayName", REG_SZ, S("Padded"));
  Set("Padded\\Sub", "Size", REG_DWORD, U32(7));
  ASSERT_EQ(1, Create("Padded", "Padded"));
  const Snapshot original = TakeEntry("Padded");
  const std::string good = ReadBinaryFile(File("backup0000.bak"));
  const std::string padded = File("padded.bak");
  // One zero byte, 512 zero bytes, and a well-formed key record that must not become a second
  // entry.
  for (const std::string& padding : {std::string(1, '\0'), std::string(512, '\0'), Key("Junk", {}, {})}) {
    sandbox.DeleteEntry("Padded");
    WriteBytes(padded, good + padding);
    EXPECT_EQ(1, Restore(padded)) << padding.size();
    EXPECT_TRUE(original == TakeEntry("Padded")) << padding.size();
    EXPECT_FALSE(TakeEntry("Junk").exists);
  }
}

TEST_F(BackupFileTest, InfotagsAreReadByNameAndOthersSkipped) {
  CreateDirectoryA(directory.c_str(), nullptr);
  const std::string path = File("tags.bak");
  const std::string root = Key("Foo", {}, {});
  // Header(6) matches the six tags. Each Backup_ReadInfotag call reads one tag and returns 1 only
  // when it stored it into the table.
  WriteBytes(path, Header(6) + Tag("Vendor", std::string(10, '\x07')) + Tag("Application Name", S("Foo")) +
                       Tag("application name", S("lower")) + Tag("Application Name", std::string(5000, 'L')) +
                       Tag("Application Name", "Bar") + Tag("Application Name", "") + root);
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  SetFilePointer(file, kBackupHeaderSize, nullptr, FILE_BEGIN);
  char other[8] = "";
  // Other gets an 8-byte buffer; Application Name gets the global BackupBuffer, filled with # so
  // that a missing terminator would show.
  tagInfotag table[] = {{"Other", other, sizeof other, 0},
                        {"Application Name", BackupBuffer, kBackupBufferSize, 0}};
  std::memset(BackupBuffer, '#', kBackupBufferSize);

  EXPECT_EQ(0, Backup_ReadInfotag(file, table, 2));  // Vendor: unknown
  EXPECT_EQ(0, table[1].bFound);
  EXPECT_EQ(1, Backup_ReadInfotag(file, table, 2));
  EXPECT_EQ(1, table[1].bFound);
  EXPECT_STREQ("Foo", BackupBuffer);
  EXPECT_EQ(0, Backup_ReadInfotag(file, table, 2));  // names match case-sensitively
  table[1].bFound = 0;
  EXPECT_EQ(0, Backup_ReadInfotag(file, table, 2));  // longer than the buffer: passed over
  EXPECT_EQ(0, table[1].bFound);
  // A tag that is passed over leaves the buffer as the last stored tag left it.
  EXPECT_STREQ("Foo", BackupBuffer);
  std::memset(BackupBuffer, '#', kBackupBufferSize);
  EXPECT_EQ(1, Backup_ReadInfotag(file, table, 2));  // stored without its zero: terminated anyway
  EXPECT_STREQ("Bar", BackupBuffer);
  EXPECT_EQ(1, Backup_ReadInfotag(file, table, 2));
  EXPECT_STREQ("", BackupBuffer);
  // No tag was named Other, so its buffer keeps its initial empty string.
  EXPECT_STREQ("", other);

  // Every infotag was read to its end: the key record follows.
  char head[kKeyRecordHeadSize];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, head, sizeof head, &read, nullptr));
  // The bytes after the six tags are the start of the root key record, so every call consumed its
  // tag to the end, whether it stored it or not.
  EXPECT_EQ(root.substr(0, kKeyRecordHeadSize), std::string(head, read));
  // A file that ends inside an infotag.
  SetFilePointer(file, -3, nullptr, FILE_END);
  EXPECT_EQ(0, Backup_ReadInfotag(file, table, 2));
  CloseHandle(file);

  // Tag("Application Name", "Foo") is 27 bytes (4 + 4 + 16 + 3); the first 20 end inside the name.
  WriteBytes(path, Header(1) + Tag("Application Name", "Foo").substr(0, 20));
  file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  SetFilePointer(file, kBackupHeaderSize, nullptr, FILE_BEGIN);
  EXPECT_EQ(0, Backup_ReadInfotag(file, table, 2));
  CloseHandle(file);
}

TEST_F(BackupFileTest, KeyRecordsAreSavedAndRestoredAtTheFilePosition) {
  Set("One", "V", REG_DWORD, U32(1));
  Set("Two\\Sub", "W", REG_SZ, S("two"));
  CreateDirectoryA(directory.c_str(), nullptr);
  const std::string path = File("records.bin");
  HKEY uninstall = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_READ | KEY_WRITE, &uninstall));

  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  char prefix[] = "pre";
  char one[] = "One", two[] = "Two", missing[] = "Missing";
  // An infotag named pre with no data: Tag("pre", "") is 4 + 4 + 3 = 11 bytes, where the restore
  // below starts reading.
  EXPECT_EQ(1, Backup_WriteInfotag(file, prefix, prefix, 0));
  EXPECT_EQ(1, Backup_SaveSubkey(file, uninstall, one));
  // A missing key writes no record and returns 0, so the file holds just the records of One and
  // Two.
  EXPECT_EQ(0, Backup_SaveSubkey(file, uninstall, missing));
  EXPECT_EQ(1, Backup_SaveSubkey(file, uninstall, two));
  CloseHandle(file);
  // Types 4 and 1 are REG_DWORD and REG_SZ; Two's record nests its subkey's record and holds no
  // value of its own.
  EXPECT_EQ(Tag("pre", "") + Key("One", {}, {Value("V", 4, U32(1))}) +
                Key("Two", {Key("Sub", {}, {Value("W", 1, S("two"))})}, {}),
            ReadBinaryFile(path));

  const Snapshot before = Take(HKEY_LOCAL_MACHINE, kUninstallKeyPath);
  sandbox.DeleteEntry("One");
  sandbox.DeleteEntry("Two");
  file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  SetFilePointer(file, 11, nullptr, FILE_BEGIN);
  // Each call restores the one key record at the file position and moves past it: after the first
  // call One is back and Two is not yet.
  EXPECT_EQ(1, Backup_RestoreSubkey(file, uninstall));
  EXPECT_TRUE(TakeEntry("One").exists);
  EXPECT_FALSE(TakeEntry("Two").exists);
  EXPECT_EQ(1, Backup_RestoreSubkey(file, uninstall));
  EXPECT_TRUE(before == Take(HKEY_LOCAL_MACHINE, kUninstallKeyPath));
  EXPECT_EQ(0, Backup_RestoreSubkey(file, uninstall));  // at the end
  CloseHandle(file);
  RegCloseKey(uninstall);
}

TEST_F(BackupFileTest, NoKeyOrFileIsLeftOpen) {
  Set("Held", "DisplayName", REG_SZ, S("Held"));
  Set("Held\\Child\\Grandchild", "V", REG_DWORD, U32(1));
  const std::set<HKEY> before = NextHandles();
  ASSERT_EQ(64u, before.size());
  // Three rounds of a backup, its restore and a failed backup; the same 64 handle values
  // afterwards mean none were left open.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(1, Create("Held", "Held"));
    ASSERT_EQ(1, Restore(File(Backup_FileName(round))));
    ASSERT_EQ(0, Create("Missing", "Missing"));
  }
  EXPECT_EQ(before, NextHandles());

  // A restore that fails inside the tree, over the entry and with none there.
  Backup_WriteTreeFn = RefusedPartWay;
  // Refused over the existing entry, then again after the entry is deleted; both return 0.
  EXPECT_EQ(0, Restore(File(Backup_FileName(0))));
  sandbox.DeleteEntry("Held");
  EXPECT_EQ(0, Restore(File(Backup_FileName(0))));
  EXPECT_EQ(before, NextHandles());
}

TEST_F(BackupFileTest, PathsNameTheBackupDirectoryWhole) {
  char buffer[1024];
  // Backup_GetDirectory returns the buffer it filled, and, as the next check shows, the folder
  // exists after the call.
  EXPECT_EQ(buffer, Backup_GetDirectory(buffer, sizeof buffer));
  EXPECT_EQ(directory, buffer);
  EXPECT_TRUE(PathIsDirectoryA(directory.c_str()));
  char pattern[] = "*.bak";
  EXPECT_EQ(directory + "\\*.bak", Backup_GetFilePath(buffer, sizeof buffer, pattern));

  const int exact = static_cast<int>(directory.size() + 6);  // "\*.bak" without room for the terminator
  std::memset(buffer, '#', sizeof buffer);
  // One byte too small gives an empty string rather than a cut path; one byte more fits.
  EXPECT_STREQ("", Backup_GetFilePath(buffer, exact, pattern));
  EXPECT_EQ(directory + "\\*.bak", Backup_GetFilePath(buffer, exact + 1, pattern));
  // The directory alone, with no room for its terminator, also gives an empty string.
  EXPECT_STREQ("", Backup_GetDirectory(buffer, static_cast<int>(directory.size())));

  // A folder path of fewer than MAX_PATH characters may take more than MAX_PATH bytes: named whole.
  std::string cyrillic = temp.path() + "\\";
  for (int i = 0; i < 120; ++i) cyrillic += "\xd0\x96";  // Ж
  // 120 two-byte characters: the two assertions make sure the path is under MAX_PATH in UTF-16
  // units but over MAX_PATH in UTF-8 bytes, whatever the length of temp's own path.
  ASSERT_LT(Text_Wide(cyrillic.c_str()).size(), static_cast<std::size_t>(MAX_PATH));
  ASSERT_GT(cyrillic.size(), static_cast<std::size_t>(MAX_PATH));
  Backup_SetDirectoryForTests(cyrillic.c_str());
  EXPECT_EQ(cyrillic, Backup_DirectoryPath());
  EXPECT_TRUE(PathIsDirectoryA(cyrillic.c_str()));
  // A buffer of MAX_PATH * 3 bytes takes the whole byte path.
  EXPECT_EQ(cyrillic, Backup_GetDirectory(buffer, MAX_PATH * 3));
}

TEST(BackupDirectory, IsBesideTheRunningExecutable) {
  // Runs without a fixture, so it sees the default directory, which the fixtures put back by
  // passing nullptr.
  std::string exe = SelfExePath();
  const std::string expected = exe.substr(0, exe.find_last_of("\\/") + 1) + "backups";
  const bool existed = PathIsDirectoryA(expected.c_str()) != FALSE;
  char buffer[1024];
  Backup_GetDirectory(buffer, sizeof buffer);
  EXPECT_EQ(expected, buffer);
  EXPECT_TRUE(PathIsDirectoryA(expected.c_str()));
  // A folder this test made is removed again; one that was already there stays.
  if (!existed) RemoveDirectoryA(expected.c_str());
}
