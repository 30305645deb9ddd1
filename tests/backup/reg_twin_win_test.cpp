// The .reg twins of backups on the sandboxed registry: beside every new entry backup, numbered with
// it, rewritten or deleted for a leftover set, and written for any backup on request. The files are
// read back with the test's own strict reader here; tests/backup/reg_twin/reg_twin_test.sh imports
// them with the system's regedit and reg in a throwaway prefix, which the sandbox cannot reach.
#include "backup/reg_file_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/leftover_manifest.h"
#include "backup/leftover_set_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"
#include "tests/backup/reg_file_reader.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

const std::string kZ(1, '\0');
constexpr const char* kMachineUninstall =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

class RegTwinTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir dir;
  std::string directory = dir.File("backups");

  void SetUp() override { Backup_SetDirectoryForTests(directory.c_str()); }
  void TearDown() override {
    Backup_SetDirectoryForTests(nullptr);
    pfnIsWow64 = saved_;
  }

  std::string File(const std::string& name) const { return directory + "\\" + name; }
  bool Exists(const std::string& name) const {
    return GetFileAttributesA(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  int Create(const std::string& key, const std::string& name, int source = kSourceMachine) {
    std::string k = key, n = name;
    return Backup_Create(&k[0], &n[0], source);
  }
  // The sections of a .reg file, read strictly; empty when it does not read.
  static std::vector<RegReadKey> Sections(const std::string& path) {
    std::vector<RegReadKey> keys;
    EXPECT_TRUE(RegRead(ReadBinaryFile(path), &keys)) << path;
    return keys;
  }
  // What the backup file holds, as the sections its twin must have below parent.
  static std::vector<RegReadKey> BackupSections(const std::string& path, const std::string& parent) {
    BackupContents contents;
    int source = 0;
    EXPECT_TRUE(Backup_ReadEntryBackup(path.c_str(), &contents, &source)) << path;
    std::vector<RegReadKey> keys;
    RegReadFlatten(parent, contents.root, &keys);
    return keys;
  }
  void Pretend64BitWindows() {
    pfnIsWow64 = [] { return TRUE; };
  }

 private:
  BOOL (*saved_)() = pfnIsWow64;
};

TEST_F(RegTwinTest, EveryNewEntryBackupGetsItsTwinHoldingTheSameKeyAndValues) {
  sandbox.AddEntry({"Ορθογράφος",
                    {{"DisplayName", "Ορθογράφος 日本 😀"},
                     {"", "default"},
                     {"Quote\"And\\Slash", "C:\\Program Files\\\"x\""},
                     {"TwoLines", "first\r\nsecond"},
                     {"NoEnd", "ab", REG_SZ, true},
                     {"Path", "%ProgramFiles%\\x", REG_EXPAND_SZ},
                     {"List", std::string("α") + kZ + "b" + kZ, REG_MULTI_SZ},
                     {"Size", std::string("\x10\x27\x00\x00", 4), REG_DWORD},
                     {"Short", std::string("\x01\x02", 2), REG_DWORD},
                     {"Big", std::string(8, '\x7f'), REG_QWORD},
                     {"Nothing", "", REG_NONE},
                     {"Blob", std::string(5000, '\xa5'), REG_BINARY},
                     {"Odd", std::string("\x01\x02\x03", 3), 0x20}}});
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE,
                              std::string(kUninstallKeyPath) + "\\Ορθογράφος\\サブ\\Deeper",
                              {"Level", std::string("\x02\x00\x00\x00", 4), REG_DWORD});
  ASSERT_EQ(1, Create("Ορθογράφος", "Ορθογράφος"));
  ASSERT_TRUE(Exists("backup0000.reg"));
  const std::vector<RegReadKey> twin = Sections(File("backup0000.reg"));
  EXPECT_EQ(BackupSections(File("backup0000.bak"), kMachineUninstall), twin);
  ASSERT_EQ(3u, twin.size());
  EXPECT_EQ(std::string(kMachineUninstall) + "\\Ορθογράφος\\サブ\\Deeper", twin[2].path);
  EXPECT_EQ(13u, twin[0].values.size());

  // And the text is regedit's: the comment after the signature, the plain forms where they fit.
  const std::string bytes = ReadBinaryFile(File("backup0000.reg"));
  std::string expectedStart;
  ASSERT_TRUE(RegFile_Encode(std::string(kRegFileSignature) + "\r\n\r\n; " + kRegFileEntryComment +
                                 "\r\n\r\n[" + kMachineUninstall + "\\Ορθογράφος]\r\n",
                             &expectedStart));
  EXPECT_EQ(expectedStart, bytes.substr(0, expectedStart.size()));
  std::string twoLines;
  ASSERT_TRUE(RegFile_Encode(
      "\"TwoLines\"=hex(1):66,00,69,00,72,00,73,00,74,00,0d,00,0a,00,73,00,65,00,63,00,", &twoLines));
  EXPECT_NE(std::string::npos, bytes.find(twoLines.substr(2))) << "a line break goes as hex(1)";
}

TEST_F(RegTwinTest, TwinsNameTheKeyOfTheirSource) {
  sandbox.AddEntry({"Mine", {{"DisplayName", "Mine"}}, false, {}, true});
  ASSERT_EQ(1, Create("Mine", "Mine", kSourceUser));
  EXPECT_EQ("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mine",
            Sections(File("backup0000.reg")).at(0).path);

  // Both views are one key in the sandbox: the 64-bit view is the key itself, and the machine's key
  // is one both views share, which the twin names without WOW6432Node. The 32-bit view's own part is
  // checked in the 64-bit prefix (Wow64RegTwin).
  Pretend64BitWindows();
  sandbox.AddEntry({"Wide", {{"DisplayName", "Wide"}}});
  ASSERT_EQ(1, Create("Wide", "Wide", kSourceMachine64));
  EXPECT_EQ(std::string(kMachineUninstall) + "\\Wide", Sections(File("backup0001.reg")).at(0).path);
}

TEST_F(RegTwinTest, ANumberIsFreeOnlyWhenNeitherItsBackupNorItsTwinIsThere) {
  CreateDirectoryA(directory.c_str(), nullptr);
  dir.Touch("backups\\backup0000.reg", "an earlier twin whose backup went");
  dir.Touch("backups\\backup0001.bak", "taken");
  sandbox.AddEntry({"Foo", {{"DisplayName", "Foo"}}});
  ASSERT_EQ(1, Create("Foo", "Foo"));
  EXPECT_TRUE(Exists("backup0002.bak"));
  EXPECT_TRUE(Exists("backup0002.reg"));
  EXPECT_FALSE(Exists("backup0000.bak"));
  EXPECT_EQ("an earlier twin whose backup went", ReadBinaryFile(File("backup0000.reg")));
  EXPECT_TRUE(NamesIn(directory + "\\*.part*").empty()) << "no part file left";
}

TEST_F(RegTwinTest, ABackupWhoseTwinCannotBeWrittenIsNotMade) {
  // A value name with a line break: no line of a .reg file can hold it.
  sandbox.AddEntry({"Broken", {{"DisplayName", "Broken"}, {"two\nlines", "x"}}});
  EXPECT_EQ(0, Create("Broken", "Broken"));
  EXPECT_TRUE(NamesIn(directory + "\\*").empty());
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Broken"));
}

TEST_F(RegTwinTest, ExportWritesAnyBackupAndReplacesTheTargetWhole) {
  sandbox.AddEntry({"Foo", {{"DisplayName", "Foo"}}});
  ASSERT_EQ(1, Create("Foo", "Foo"));
  const std::string target = dir.Touch("out\\foo.reg", "an older export");
  std::string why;
  ASSERT_EQ(RegExport::Done, RegFile_Export(File("backup0000.bak"), target, &why)) << why;
  EXPECT_EQ(ReadBinaryFile(File("backup0000.reg")), ReadBinaryFile(target));
  EXPECT_EQ(std::vector<std::string>{"foo.reg"}, NamesIn(dir.File("out\\*")));

  // An old backup without a twin (the golden file of an earlier version) gets one the same way.
  ASSERT_EQ(RegExport::Done, RegFile_Export(SourcePath("tests/backup/golden/foo.bak"), target, &why)) << why;
  EXPECT_EQ(ReadBinaryFile(File("backup0000.reg")), ReadBinaryFile(target));

  const struct {
    const char* what;
    std::string path;
    RegExport expected;
  } cases[] = {
      {"nothing there", dir.File("missing.bak"), RegExport::NoSuchBackup},
      {"no backup", dir.Touch("notes.bak", "just text"), RegExport::NoSuchBackup},
      {"a folder that is no set", dir.File("out"), RegExport::NoSuchBackup},
      {"cut short", dir.Touch("cut.bak", ReadBinaryFile(File("backup0000.bak")).substr(0, 50)),
       RegExport::ReadFailed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, RegFile_Export(c.path, target, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  EXPECT_EQ(ReadBinaryFile(File("backup0000.reg")), ReadBinaryFile(target)) << "a failed export leaves it";
  EXPECT_EQ(RegExport::WriteFailed, RegFile_Export(File("backup0000.bak"), dir.File("no dir\\x.reg"), &why));
  EXPECT_EQ(std::vector<std::string>{"foo.reg"}, NamesIn(dir.File("out\\*")));
}

class RegTwinSetTest : public RegTwinTest {
 protected:
  LeftoverItem Key(const std::string& path) {
    LeftoverItem item;
    item.kind = LeftoverKind::kKey;
    item.root = kSourceUser;
    item.path = path;
    return item;
  }
  LeftoverItem Value(const std::string& path, const std::string& name) {
    LeftoverItem item = Key(path);
    item.kind = LeftoverKind::kValue;
    item.valueName = name;
    return item;
  }
  static LeftoverManifest Manifest(const std::string& set) {
    LeftoverManifest manifest;
    EXPECT_TRUE(LeftoverManifest_Decode(ReadBinaryFile(set + "\\" + kLeftoverManifestFile), &manifest));
    return manifest;
  }
};

TEST_F(RegTwinSetTest, ASetsTwinFollowsItsManifestAndGoesWithItsLastRegistryItem) {
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Aurora", {"Zoom", "2"});
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Aurora\\Ιστορικό", {"", "recent"});
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Run", {"Aurora", "C:\\Aurora\\a.exe"});
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Run", {"Other", "stays"});
  const std::string file = dir.Touch("Aurora\\aurora.ini", "zoom=2");
  LeftoverItem fileItem;
  fileItem.kind = LeftoverKind::kFile;
  fileItem.path = file;
  std::string set, report;
  ASSERT_TRUE(LeftoverSet_Create(
      "Aurora", {fileItem, Key("Software\\Aurora"), Value("Software\\Run", "Aurora")}, &set, &report))
      << report;

  // The set writes its twin with its manifest.
  const std::string twin = set + "\\" + kLeftoverRegTwinFile;
  const std::vector<RegReadKey> expected = {
      {"HKEY_CURRENT_USER\\Software\\Aurora", {{"Zoom", REG_SZ, "2" + kZ}}},
      {"HKEY_CURRENT_USER\\Software\\Aurora\\Ιστορικό", {{"", REG_SZ, "recent" + kZ}}},
      {"HKEY_CURRENT_USER\\Software\\Run", {{"Aurora", REG_SZ, "C:\\Aurora\\a.exe" + kZ}}},
  };
  EXPECT_EQ(expected, Sections(twin));
  std::string why;
  const std::string exported = dir.File("set.reg");
  ASSERT_EQ(RegExport::Done, RegFile_Export(set, exported, &why)) << why;
  EXPECT_EQ(ReadBinaryFile(twin), ReadBinaryFile(exported));
  // One item's saved file alone goes back where its set says, not into an uninstall key.
  ASSERT_EQ(RegExport::Done, RegFile_Export(set + "\\registry\\1.bak", exported, &why)) << why;
  EXPECT_EQ((std::vector<RegReadKey>{expected[0], expected[1]}), Sections(exported));

  // The value reappeared: the restore leaves it in the set and rewrites the manifest; so is the twin.
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Run", {"Aurora", "reinstalled"});
  EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
  EXPECT_EQ(std::vector<RegReadKey>{expected[2]}, Sections(twin));

  // Only files left: no registry item, no twin, and nothing to export.
  LeftoverManifest filesOnly = Manifest(set);
  filesOnly.entries.clear();
  ASSERT_TRUE(LeftoverSet_WriteRegTwin(set, filesOnly));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(twin.c_str()));
  ASSERT_TRUE(LeftoverSet_WriteRegTwin(set, filesOnly)) << "nothing to delete is no failure";
}

TEST_F(RegTwinSetTest, ASetOfFilesAloneHasNothingToExportAndADamagedItemFails) {
  const std::string file = dir.Touch("Aurora\\aurora.ini", "zoom=2");
  LeftoverItem fileItem;
  fileItem.kind = LeftoverKind::kFile;
  fileItem.path = file;
  std::string set, report, why;
  ASSERT_TRUE(LeftoverSet_Create("Aurora", {fileItem}, &set, &report)) << report;
  EXPECT_FALSE(RegFile_HasRegistryItems(set));
  EXPECT_EQ(RegExport::NoRegistryItems, RegFile_Export(set, dir.File("x.reg"), &why));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.File("x.reg").c_str()));

  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Heron", {"A", "1"});
  std::string second;
  ASSERT_TRUE(LeftoverSet_Create("Heron", {Key("Software\\Heron")}, &second, &report)) << report;
  EXPECT_TRUE(RegFile_HasRegistryItems(second));
  HANDLE saved = CreateFileA((second + "\\registry\\0.bak").c_str(), GENERIC_WRITE, 0, nullptr,
                             TRUNCATE_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, saved);
  DWORD written = 0;
  WriteFile(saved, "aubackup", 8, &written, nullptr);
  CloseHandle(saved);
  EXPECT_FALSE(LeftoverSet_WriteRegTwin(second, Manifest(second)));
  EXPECT_EQ(RegExport::ReadFailed, RegFile_Export(second, dir.File("x.reg"), &why));
}

// The machine's two views for real, in the test session's throwaway 64-bit prefix: a backup of the
// 32-bit view's entry names WOW6432Node, one of the 64-bit view the plain key, as the 64-bit regedit
// that a double-click starts needs them.
class Wow64RegTwin : public ::testing::Test {
 protected:
  TempDir dir;
  const std::string key = "ReverezavivWow64Twin" + std::to_string(GetCurrentProcessId());
  const std::string entry = std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + key;

  void SetUp() override {
    const char* throwaway = std::getenv("REVEREZAVIV_THROWAWAY_WOW64_PREFIX");
    if (!throwaway || std::string(throwaway) != "1") GTEST_SKIP() << "needs the throwaway 64-bit prefix";
    Backup_SetDirectoryForTests(dir.path().c_str());
  }
  void TearDown() override {
    Backup_SetDirectoryForTests(nullptr);
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      HKEY uninstall = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                        KEY_ALL_ACCESS | view, &uninstall) != ERROR_SUCCESS)
        continue;
      kRegistryPlatform.deleteKey(uninstall, Text_Wide(key.c_str()).c_str(), view, 0);
      RegCloseKey(uninstall);
    }
  }
  void Put(REGSAM view, const std::string& name) {
    HKEY created = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, entry.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS | view, nullptr, &created, nullptr));
    RegSetValueExA(created, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   static_cast<DWORD>(name.size() + 1));
    RegCloseKey(created);
  }
};

TEST_F(Wow64RegTwin, EachViewsTwinNamesTheKeyThe64BitRegeditWritesIn) {
  Put(KEY_WOW64_32KEY, "Thirty-two");
  Put(KEY_WOW64_64KEY, "Sixty-four");
  std::string k = key, n = "x";
  ASSERT_EQ(1, Backup_Create(&k[0], &n[0], kSourceMachine));
  ASSERT_EQ(1, Backup_Create(&k[0], &n[0], kSourceMachine64));
  std::vector<RegReadKey> thirtyTwo, sixtyFour;
  ASSERT_TRUE(RegRead(ReadBinaryFile(dir.File("backup0000.reg")), &thirtyTwo));
  ASSERT_TRUE(RegRead(ReadBinaryFile(dir.File("backup0001.reg")), &sixtyFour));
  EXPECT_EQ(
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + key,
      thirtyTwo.at(0).path);
  EXPECT_EQ("Thirty-two" + kZ, thirtyTwo.at(0).values.at(0).data);
  EXPECT_EQ(std::string(kMachineUninstall) + "\\" + key, sixtyFour.at(0).path);
  EXPECT_EQ("Sixty-four" + kZ, sixtyFour.at(0).values.at(0).data);
}

}  // namespace
