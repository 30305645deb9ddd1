// Leftover sets on a scratch machine, from the side of what they hold: items inside others come back
// parents first; a set that was cut, altered or steered is refused whole before anything changes; a
// link anywhere on the way refuses an item, on the way in and on the way back; registry items keep
// what the code page cannot carry; and the failures in between (a refused deletion, a refused write,
// a manifest that cannot be rewritten, a move across volumes that cannot delete its source) leave
// everything where the user can find it.
//
// Wine 8 makes no junctions or symbolic links: LeftoverFs_MarkReparsePointsForTests makes the leftover
// code's attribute calls and listings report a folder as a reparse point, standing in for one.
#include "backup/leftover_set_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/backup_format.h"
#include "backup/leftover_fs_win.h"
#include "backup/leftover_manifest.h"
#include "catalogue/registry_hold_win.h"
#include "catalogue/registry_win.h"
#include "tests/support/golden.h"
#include "tests/support/registry_refusals_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/registry_snapshot_win.h"

namespace {

constexpr const char* kSettings = "Software\\Vendor\\App";
constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct FileState {
  std::string bytes;
  DWORD attributes = 0;
  bool operator==(const FileState& o) const { return bytes == o.bytes && attributes == o.attributes; }
};
using Files = std::map<std::string, FileState>;

void Snapshot(const std::string& root, const std::string& relative, Files* out) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((root + relative + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = relative + "\\" + name;
    FileState& state = (*out)[path];
    state.attributes = found.dwFileAttributes;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Snapshot(root, path, out);
      continue;
    }
    HANDLE file =
        CreateFileA((root + path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char buffer[4096];
    DWORD read = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
      state.bytes.append(buffer, read);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

void WriteText(const std::string& path, const std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

LeftoverItem FileItem(LeftoverKind kind, const std::string& path) {
  LeftoverItem item;
  item.kind = kind;
  item.path = path;
  item.checked = true;
  return item;
}

LeftoverItem KeyItem(const std::string& path, int root = kSourceUser) {
  LeftoverItem item;
  item.kind = LeftoverKind::kKey;
  item.root = root;
  item.path = path;
  item.checked = true;
  return item;
}

LeftoverItem ValueItem(const std::string& path, const std::string& name) {
  LeftoverItem item = KeyItem(path);
  item.kind = LeftoverKind::kValue;
  item.valueName = name;
  return item;
}

// A program left its folder (with a read-only, hidden settings file), a settings key with a subkey
// and a Run value. Everything is in the scratch folder and the registry sandbox.
class LeftoverSetTest : public ::testing::Test {
 public:
  RegistrySandbox sandbox;
  TempDir root;
  TempDir backups;
  std::string app;

  void SetUp() override {
    app = root.path() + "\\Vendor\\App";
    MakeLeftovers();
    root.Touch("Vendor\\Other\\keep.txt", "another program's");
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Vendor\\Shared", {"Keep", "yes"});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kRun, {"Other", "other.exe"});
    Backup_SetDirectoryForTests(backups.path().c_str());
  }
  void MakeLeftovers() {
    root.Touch("Vendor\\App\\app.exe", "MZ app");
    root.Touch("Vendor\\App\\data\\a.dat", std::string("\0\1\2 data", 9));
    const std::string settings = root.Touch("Vendor\\App\\settings.ini", "[view]\r\nzoom=3\r\n");
    SetFileAttributesA(settings.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kSettings,
                                {"Zoom", std::string("\3\0\0\0", 4), REG_DWORD});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, std::string(kSettings) + "\\Recent", {"1", "C:\\a.png"});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, std::string(kSettings) + "\\App", {"Inner", "nested"});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kRun, {"App", "\"" + app + "\\app.exe\" /tray"});
  }
  void TearDown() override {
    LeftoverSet_SetRestoreGuard(nullptr);
    LeftoverFs_MarkReparsePointsForTests({});
    LeftoverFs_SetCrossVolumeForTests(false);
    registryApi = kRegistryPlatform;
    Backup_SetDirectoryForTests(nullptr);
    // Read-only files would stay behind in the scratch folders.
    for (const std::string& place : {root.path(), backups.path()}) {
      Files files;
      Snapshot(place, "", &files);
      for (const auto& file : files) SetFileAttributesA((place + file.first).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }

  std::vector<LeftoverItem> Items() const {
    return {FileItem(LeftoverKind::kFolder, app), KeyItem(kSettings), ValueItem(kRun, "App")};
  }
  std::string Create(const std::vector<LeftoverItem>& items) {
    std::string folder, report;
    EXPECT_TRUE(LeftoverSet_Create("App", items, &folder, &report)) << report;
    return folder;
  }
  Files Disk() const {
    Files files;
    Snapshot(root.path(), "", &files);
    return files;
  }
  Files SetFiles(const std::string& set) const {
    Files files;
    Snapshot(set, "", &files);
    files["manifest"].bytes = ReadBinaryFile(set + "\\manifest.txt");
    return files;
  }
  static RegistrySnapshot Registry() { return TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software"); }

  static LeftoverManifest Manifest(const std::string& set) {
    LeftoverManifest manifest;
    EXPECT_TRUE(LeftoverManifest_Decode(ReadBinaryFile(set + "\\manifest.txt"), &manifest));
    return manifest;
  }
  // What someone who can write the backups folder can do: a manifest changed and signed anew.
  static void Rewrite(const std::string& set, const std::function<void(LeftoverManifest*)>& change) {
    LeftoverManifest manifest = Manifest(set);
    change(&manifest);
    WriteText(set + "\\manifest.txt", LeftoverManifest_Encode(manifest));
  }
  static BackupContents SavedRegistry(const std::string& path) {
    const std::string bytes = ReadBinaryFile(path);
    BackupContents contents;
    EXPECT_EQ(BackupError::None, BackupFormat_Decode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                     bytes.size(), &contents));
    return contents;
  }
  static void SaveRegistry(const std::string& path, const BackupContents& contents) {
    std::string bytes;
    ASSERT_EQ(BackupError::None, BackupFormat_Encode(contents, &bytes));
    WriteText(path, bytes);
  }
};

}  // namespace

// Sets made before a program offered only the outer of two nested items, and sets made by hand, hold
// both. Restored in the order they were taken, the inner came back first, its parent was made anew for
// it, and the parent's own contents were then "there again" and never came back.
TEST_F(LeftoverSetTest, NestedItemsComeBackParentsFirstAndNothingIsSkipped) {
  const Files diskBefore = Disk();
  const RegistrySnapshot registryBefore = Registry();
  // Taken inner first, as nothing else could take them.
  const std::string set =
      Create({KeyItem(std::string(kSettings) + "\\App"), ValueItem(kSettings, "Zoom"), KeyItem(kSettings),
              FileItem(LeftoverKind::kFile, app + "\\data\\a.dat"),
              FileItem(LeftoverKind::kFolder, app + "\\data"), FileItem(LeftoverKind::kFolder, app)});
  ASSERT_FALSE(Exists(app));
  ASSERT_FALSE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, kSettings));
  std::string report;
  EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
  EXPECT_EQ("", report) << "nothing was skipped";
  EXPECT_TRUE(diskBefore == Disk());
  EXPECT_EQ(registryBefore, Registry());
  EXPECT_FALSE(Exists(set)) << "everything is back, so the set is gone";
}

// Whoever can write the backups folder can change a set; a restore run with higher rights must not
// follow. Each case is refused whole: nothing comes back, nothing of the set is deleted.
namespace {

struct Tampering {
  const char* name;
  std::function<void(const std::string& set, const std::string& app)> change;
};

void PrintTo(const Tampering& tampering, std::ostream* out) { *out << tampering.name; }

class TamperedSet : public LeftoverSetTest, public ::testing::WithParamInterface<Tampering> {};

const Tampering kTamperings[] = {
    {"CutAtALineEnd",
     [](const std::string& set, const std::string&) {
       const std::string text = ReadBinaryFile(set + "\\manifest.txt");
       WriteText(set + "\\manifest.txt", text.substr(0, text.find("\nreg\t") + 1));
     }},
    {"AByteAltered",
     [](const std::string& set, const std::string&) {
       std::string text = ReadBinaryFile(set + "\\manifest.txt");
       text[text.find("Vendor\\App")] = 'W';
       WriteText(set + "\\manifest.txt", text);
     }},
    {"ADotDotStep",
     [](const std::string& set, const std::string& app) {
       LeftoverSetTest::Rewrite(
           set, [&](LeftoverManifest* m) { m->entries[0].path = app + "\\..\\..\\Elsewhere"; });
     }},
    {"APathThatIsNotAbsolute",
     [](const std::string& set, const std::string&) {
       LeftoverSetTest::Rewrite(set, [](LeftoverManifest* m) { m->entries[0].path = "Elsewhere"; });
     }},
    {"ASystemKey",
     [](const std::string& set, const std::string&) {
       // A service of the machine, saved as the set's own registry files are.
       LeftoverSetTest::Rewrite(set, [](LeftoverManifest* m) {
         m->entries[1].root = kSourceMachine;
         m->entries[1].path = "SYSTEM\\CurrentControlSet\\Services\\Evil";
       });
       BackupContents saved = LeftoverSetTest::SavedRegistry(set + "\\registry\\1.bak");
       for (BackupInfotag& tag : saved.infotags)
         if (tag.name == kLeftoverKeyInfotag)
           tag.data = std::string("HKLM\\SYSTEM\\CurrentControlSet\\Services\\Evil") + '\0';
       saved.root.name = "Evil";
       LeftoverSetTest::SaveRegistry(set + "\\registry\\1.bak", saved);
     }},
    {"ARegistryFileNamingAnotherKeyThanItsManifestLine",
     [](const std::string& set, const std::string&) {
       BackupContents saved = LeftoverSetTest::SavedRegistry(set + "\\registry\\1.bak");
       saved.root.name = "Shared";
       LeftoverSetTest::SaveRegistry(set + "\\registry\\1.bak", saved);
     }},
    {"ARegistryFileHoldingMoreThanTheOneValue",
     [](const std::string& set, const std::string&) {
       BackupContents saved = LeftoverSetTest::SavedRegistry(set + "\\registry\\2.bak");
       saved.root.values.push_back({"Evil", REG_SZ, std::string("evil.exe\0", 9)});
       LeftoverSetTest::SaveRegistry(set + "\\registry\\2.bak", saved);
     }},
};

}  // namespace

TEST_P(TamperedSet, IsRefusedWholeBeforeAnythingChanges) {
  const std::string set = Create(Items());
  ASSERT_FALSE(set.empty());
  GetParam().change(set, app);
  const Files disk = Disk(), stored = SetFiles(set);
  const RegistrySnapshot registry = Registry();
  std::string report;
  EXPECT_EQ(0, LeftoverSet_Restore(set.c_str(), &report));
  EXPECT_NE(std::string::npos, report.find("othing was restored")) << report;
  EXPECT_TRUE(disk == Disk());
  EXPECT_FALSE(Exists(root.path() + "\\Elsewhere"));
  EXPECT_FALSE(Exists("Elsewhere")) << "nor where the program runs";
  EXPECT_EQ(registry, Registry());
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Evil"));
  EXPECT_TRUE(stored == SetFiles(set)) << "nothing of the set is deleted";
}

INSTANTIATE_TEST_SUITE_P(LeftoverSet, TamperedSet, ::testing::ValuesIn(kTamperings),
                         [](const ::testing::TestParamInfo<Tampering>& info) { return info.param.name; });

TEST_F(LeftoverSetTest, ACutManifestIsListedAsDamagedAndCanOnlyBeDeletedWhole) {
  const std::string set = Create(Items());
  const std::string text = ReadBinaryFile(set + "\\manifest.txt");
  WriteText(set + "\\manifest.txt", text.substr(0, text.rfind("end\t")));
  std::string name = "untouched";
  EXPECT_EQ(LeftoverSetState::kDamaged, LeftoverSet_Examine(set.c_str(), &name));
  EXPECT_EQ("untouched", name);
  EXPECT_FALSE(LeftoverSet_ReadName(set.c_str(), &name));
  EXPECT_EQ(std::vector<std::string>{set}, LeftoverSet_List());
  std::string report;
  EXPECT_EQ(0, LeftoverSet_Restore(set.c_str(), &report));
  EXPECT_NE(std::string::npos, report.find("damaged or was altered")) << report;
  EXPECT_TRUE(LeftoverSet_Delete(set.c_str()));
  EXPECT_FALSE(Exists(set));
}

// Only a folder of the backups folder is a set, however it is spelled: a folder elsewhere holding a
// manifest is neither restored nor deleted.
TEST_F(LeftoverSetTest, OnlyAFolderOfTheBackupsFolderIsASet) {
  const std::string set = Create(Items());
  const std::string copy = root.path() + "\\copy";
  ASSERT_TRUE(MoveFileA(set.c_str(), copy.c_str()));
  std::string report;
  EXPECT_EQ(LeftoverSetState::kNone, LeftoverSet_Examine(copy.c_str(), nullptr));
  EXPECT_EQ(0, LeftoverSet_Restore(copy.c_str(), &report));
  EXPECT_FALSE(LeftoverSet_Delete(copy.c_str()));
  EXPECT_TRUE(Exists(copy + "\\files\\0\\app.exe"));
  EXPECT_FALSE(Exists(app));
  ASSERT_TRUE(MoveFileA(copy.c_str(), set.c_str()));
  // Another spelling of the same folder is the same set.
  const std::string other = backups.path() + "\\.\\" + set.substr(set.rfind('\\') + 1) + "\\";
  EXPECT_EQ(LeftoverSetState::kWhole, LeftoverSet_Examine(other.c_str(), nullptr));
  EXPECT_EQ(1, LeftoverSet_Restore(other.c_str(), &report)) << report;
  EXPECT_TRUE(Exists(app + "\\app.exe"));
}

// A junction in the backups folder named like a set leads elsewhere, to a folder holding a manifest
// (planted there, or the user's own): it is no set, and is neither listed, restored nor deleted. The
// junction is the set's folder marked as a reparse point (LeftoverFs_MarkReparsePointsForTests),
// standing in for the reparse point Wine 8 cannot make; what it holds stands for what lies behind it.
TEST_F(LeftoverSetTest, ALinkInTheBackupsFolderIsNoSet) {
  const std::string set = Create(Items());
  LeftoverFs_MarkReparsePointsForTests({set});
  const Files disk = Disk(), behind = SetFiles(set);
  const RegistrySnapshot registry = Registry();
  std::string report;
  EXPECT_EQ(LeftoverSetState::kNone, LeftoverSet_Examine(set.c_str(), nullptr));
  EXPECT_TRUE(LeftoverSet_List().empty());
  EXPECT_EQ(0, LeftoverSet_Restore(set.c_str(), &report));
  EXPECT_FALSE(LeftoverSet_Delete(set.c_str()));
  EXPECT_TRUE(behind == SetFiles(set)) << "what lies behind the link is untouched";
  EXPECT_TRUE(disk == Disk());
  EXPECT_EQ(registry, Registry());
}

// The program's own rules decide where anything may go back (app/ registers them); without them the
// set refuses only what it judges alone. A set never takes what it could not put back.
TEST_F(LeftoverSetTest, TheRestoreGuardRefusesItemsOnTheWayInAndOnTheWayBack) {
  const std::string set = Create(Items());
  std::vector<std::string> asked;
  LeftoverSet_SetRestoreGuard([&](const LeftoverItem& item, const std::string&) {
    asked.push_back(Leftover_ItemText(item));
    return item.kind != LeftoverKind::kFolder;
  });
  const Files disk = Disk();
  const RegistrySnapshot registry = Registry();
  std::string report;
  EXPECT_EQ(0, LeftoverSet_Restore(set.c_str(), &report));
  EXPECT_NE(std::string::npos, report.find("Refused " + app + ": no leftover set puts anything there."))
      << report;
  EXPECT_EQ(3u, asked.size());
  EXPECT_TRUE(disk == Disk());
  EXPECT_EQ(registry, Registry()) << "the registry items, allowed, waited for the whole set to be checked";

  LeftoverSet_SetRestoreGuard(nullptr);
  EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;

  LeftoverSet_SetRestoreGuard(
      [](const LeftoverItem& item, const std::string&) { return item.kind != LeftoverKind::kValue; });
  const Files diskBefore = Disk();
  const RegistrySnapshot registryBefore = Registry();
  std::string folder;
  EXPECT_FALSE(LeftoverSet_Create("App", Items(), &folder, &report));
  EXPECT_NE(std::string::npos, report.find("it lies where a leftover set never puts anything back"))
      << report;
  EXPECT_TRUE(diskBefore == Disk());
  EXPECT_EQ(registryBefore, Registry());
  EXPECT_TRUE(LeftoverSet_List().empty());
}

// A link anywhere on the way to an item, not only the item itself, refuses it: checked right before
// each move, on the way in and on the way back. The links are folders marked as reparse points
// (LeftoverFs_MarkReparsePointsForTests), standing in for the reparse points Wine 8 cannot make.
TEST_F(LeftoverSetTest, ALinkAnywhereOnTheWayRefusesTheItem) {
  const std::string vendor = root.path() + "\\Vendor";
  // On the way in: a folder above the item became a link after the search.
  {
    const Files disk = Disk();
    LeftoverFs_MarkReparsePointsForTests({vendor});
    std::string folder, report;
    EXPECT_FALSE(LeftoverSet_Create("App", Items(), &folder, &report));
    EXPECT_NE(std::string::npos, report.find("Could not remove " + app + ": " + vendor + " is a link"))
        << report;
    EXPECT_TRUE(disk == Disk());
    LeftoverFs_MarkReparsePointsForTests({});
  }
  // On the way back: above the item's place, and inside the set itself.
  for (const std::string& link : {vendor, std::string("files")}) {
    SCOPED_TRACE(link);
    const std::string set = Create({FileItem(LeftoverKind::kFolder, app)});
    const std::string marked = link == "files" ? set + "\\files" : link;
    LeftoverFs_MarkReparsePointsForTests({marked});
    std::string report;
    EXPECT_EQ(0, LeftoverSet_Restore(set.c_str(), &report));
    EXPECT_NE(std::string::npos, report.find(marked + " is a link")) << report;
    EXPECT_FALSE(Exists(app));
    EXPECT_TRUE(Exists(set + "\\files\\0\\app.exe")) << "it stays in the set";
    LeftoverFs_MarkReparsePointsForTests({});
    EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
    EXPECT_TRUE(Exists(app + "\\app.exe"));
  }
}

TEST_F(LeftoverSetTest, ARegistryLinkOnTheWayRefusesTheItem) {
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Precious\\App", {"Keep", "mine"});
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Elsewhere", {"Keep", "mine"});
  const RegistrySnapshot precious = TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software\\Precious");
  const RegistrySnapshot elsewhere = TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software\\Elsewhere");
  // On the way in: Software\Linked stands for Software\Precious.
  RegistrySandbox::LinkAt(HKEY_CURRENT_USER, "Software\\Linked", HKEY_CURRENT_USER, "Software\\Precious");
  std::string folder, report;
  EXPECT_FALSE(LeftoverSet_Create("App", {KeyItem("Software\\Linked\\App")}, &folder, &report));
  EXPECT_NE(std::string::npos, report.find("HKCU\\Software\\Linked is a registry link")) << report;
  EXPECT_EQ(precious, TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software\\Precious"));

  // On the way back: the key above the set's key was replaced by a link since.
  const std::string set = Create({KeyItem(kSettings), ValueItem(kRun, "App")});
  HKEY vendor = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vendor", 0, KEY_ALL_ACCESS, &vendor));
  RegDeleteKeyA(vendor, "Shared");
  RegCloseKey(vendor);
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vendor"));
  RegistrySandbox::LinkAt(HKEY_CURRENT_USER, "Software\\Vendor", HKEY_CURRENT_USER, "Software\\Elsewhere");
  EXPECT_EQ(0, LeftoverSet_Restore(set.c_str(), &report));
  EXPECT_EQ("Could not restore HKCU\\Software\\Vendor\\App: HKCU\\Software\\Vendor is a registry link.\r\n",
            report);
  EXPECT_EQ(elsewhere, TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software\\Elsewhere"));
  EXPECT_TRUE(Exists(set + "\\registry\\0.bak")) << "it stays in the set";
  EXPECT_FALSE(Exists(set + "\\registry\\1.bak")) << "the Run value, on a way without links, came back";
}

// Wide registry snapshot: names and data exactly as the registry holds them.
namespace {

struct WideTree {
  std::map<std::wstring, std::pair<DWORD, std::string>> values;
  std::map<std::wstring, WideTree> keys;
  bool operator==(const WideTree& o) const { return values == o.values && keys == o.keys; }
};

bool ReadWide(HKEY parent, const std::wstring& name, WideTree* tree) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  wchar_t buffer[512];
  BYTE data[4096];
  for (DWORD i = 0;; ++i) {
    DWORD length = 512, size = sizeof data, type = 0;
    if (RegEnumValueW(key, i, buffer, &length, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    tree->values[std::wstring(buffer, length)] = {type, std::string(reinterpret_cast<char*>(data), size)};
  }
  for (DWORD i = 0;; ++i) {
    DWORD length = 512;
    if (RegEnumKeyExW(key, i, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring child(buffer, length);
    ReadWide(key, child, &tree->keys[child]);
  }
  RegCloseKey(key);
  return true;
}

void SetWide(const std::wstring& path, const std::wstring& name, DWORD type, const std::string& bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                 static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
}

std::string Utf16(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

}  // namespace

// Texts the code page cannot carry (a lone surrogate, an odd number of bytes in a text value), in
// names and data, come back byte for byte.
TEST_F(LeftoverSetTest, RegistryItemsComeBackByteForByteWhateverTheirText) {
  const std::wstring settings = L"Software\\Vendor\\App";
  SetWide(settings + L"\\\x03A9mega \x65E5\x672C", L"\x0416\x0443\x0440\x043D\x0430\x043B", REG_SZ,
          Utf16(std::wstring(L"\x65E5\x672C\0", 3)));
  SetWide(settings, L"Lone", REG_SZ, Utf16(std::wstring(L"a\xD800z\0", 4)));
  SetWide(settings, L"Odd", REG_EXPAND_SZ, std::string("A\0B\0C", 5));
  SetWide(settings, L"Multi", REG_MULTI_SZ, Utf16(std::wstring(L"\xDC00one\0two\0\0", 10)));
  SetWide(L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"App", REG_SZ,
          Utf16(std::wstring(L"\xD83D app.exe\0", 10)));
  WideTree before;
  ASSERT_TRUE(ReadWide(HKEY_CURRENT_USER, L"Software", &before));
  const std::string set = Create({KeyItem(kSettings), ValueItem(kRun, "App")});
  WideTree removed;
  ASSERT_TRUE(ReadWide(HKEY_CURRENT_USER, L"Software", &removed));
  EXPECT_FALSE(before == removed);
  std::string report;
  EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
  WideTree after;
  ASSERT_TRUE(ReadWide(HKEY_CURRENT_USER, L"Software", &after));
  EXPECT_TRUE(before == after);
}

// Copied across volumes, a folder whose source cannot be deleted whole stays where it was: its
// read-only file, cleared to be deleted, is read-only again.
TEST_F(LeftoverSetTest, AFailedMoveAcrossVolumesPutsTheAttributesBack) {
  LeftoverFs_SetCrossVolumeForTests(true);
  const Files disk = Disk();
  // Held open for reading, as a viewer would: it can be copied, not deleted.
  HANDLE held = CreateFileA((app + "\\settings.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  std::string folder, report;
  const bool removed = LeftoverSet_Create("App", {FileItem(LeftoverKind::kFolder, app)}, &folder, &report);
  CloseHandle(held);
  EXPECT_FALSE(removed);
  EXPECT_TRUE(disk == Disk());
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            GetFileAttributesA((app + "\\settings.ini").c_str()) &
                (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(LeftoverSet_List().empty());
}

// Failures the registry gives only to users without rights; here refused on purpose.
TEST_F(LeftoverSetTest, ARegistryDeletionRefusedDuringRemovePutsEverythingBack) {
  const Files disk = Disk();
  const RegistrySnapshot registry = Registry();
  registryApi.deleteKey = RefuseEveryKeyDeletion;
  std::string folder, report;
  EXPECT_FALSE(LeftoverSet_Create("App", Items(), &folder, &report));
  EXPECT_NE(std::string::npos,
            report.find("Could not remove HKCU\\Software\\Vendor\\App: it could not be deleted"))
      << report;
  EXPECT_EQ("", folder);
  EXPECT_TRUE(disk == Disk()) << "the folder moved before it is back";
  EXPECT_EQ(registry, Registry()) << "the values deleted before the key was refused are back";
  EXPECT_TRUE(LeftoverSet_List().empty());
  EXPECT_EQ("Nothing was removed; what had been moved is back in its place.\r\n" + report,
            LeftoverSet_FailureText(folder, report, "\r\n"));
}

TEST_F(LeftoverSetTest, WhatCannotBePutBackAfterARefusedDeletionStaysInTheSet) {
  const RegistrySnapshot registry = Registry();
  registryApi.deleteKey = RefuseEveryKeyDeletion;
  registryApi.setValue = RefuseEveryValueWrite;
  std::string folder, report;
  EXPECT_FALSE(LeftoverSet_Create("App", {FileItem(LeftoverKind::kFolder, app), KeyItem(kSettings)}, &folder,
                                  &report));
  registryApi = kRegistryPlatform;
  EXPECT_NE(std::string::npos, report.find("Not everything could be put back; the rest is kept in " + folder))
      << report;
  EXPECT_EQ(
      0u,
      LeftoverSet_FailureText(folder, report, "\r\n").find("Not everything could be put back where it was."));
  EXPECT_TRUE(Exists(app + "\\app.exe")) << "the folder came back";
  EXPECT_NE(registry, Registry()) << "the settings key lost its values";
  // They are in the set, whole.
  ASSERT_EQ(LeftoverSetState::kWhole, LeftoverSet_Examine(folder.c_str(), nullptr));
  const BackupContents saved = SavedRegistry(folder + "\\registry\\1.bak");
  EXPECT_EQ(1u, saved.root.values.size());
  EXPECT_EQ("Zoom", saved.root.values[0].name);
  EXPECT_EQ(2u, saved.root.subkeys.size());
}

TEST_F(LeftoverSetTest, CouldNotRestoreLeavesTheRegistryAsItWasAndTheItemInTheSet) {
  const RegistrySnapshot before = Registry();
  const std::string set = Create({FileItem(LeftoverKind::kFolder, app), KeyItem(kSettings)});
  // Software\Vendor must be made anew for the key: a refused write takes it away again.
  HKEY vendor = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vendor", 0, KEY_ALL_ACCESS, &vendor));
  RegDeleteKeyA(vendor, "Shared");
  RegCloseKey(vendor);
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vendor"));
  const RegistrySnapshot removed = Registry();
  registryApi.setValue = RefuseEveryValueWrite;
  std::string report;
  EXPECT_EQ(0, LeftoverSet_Restore(set.c_str(), &report));
  registryApi = kRegistryPlatform;
  EXPECT_EQ("Could not restore HKCU\\Software\\Vendor\\App: it could not be written.\r\n", report);
  EXPECT_EQ(removed, Registry()) << "nothing half-written stays";
  EXPECT_TRUE(Exists(app + "\\app.exe")) << "the folder came back";
  const LeftoverManifest left = Manifest(set);
  ASSERT_EQ(1u, left.entries.size());
  EXPECT_EQ(kSettings, left.entries[0].path);
  EXPECT_FALSE(Exists(set + "\\files\\0"));

  EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Vendor\\Shared", {"Keep", "yes"});
  EXPECT_EQ(before, Registry());
  EXPECT_FALSE(Exists(set));
}

TEST_F(LeftoverSetTest, AManifestThatCannotBeRewrittenIsSaidAndTheNextRestoreFinishes) {
  const Files diskBefore = Disk();
  const RegistrySnapshot registryBefore = Registry();
  const std::string set = Create(Items());
  root.Touch("Vendor\\App\\app.exe", "MZ reinstalled");  // the folder is there again
  ASSERT_TRUE(CreateDirectoryA((set + "\\manifest.txt.new").c_str(), nullptr));
  std::string report;
  EXPECT_EQ(0, LeftoverSet_Restore(set.c_str(), &report));
  EXPECT_NE(std::string::npos, report.find("Skipped " + app + ": it exists again.")) << report;
  EXPECT_NE(std::string::npos, report.find("The manifest of " + set + " could not be rewritten.")) << report;
  EXPECT_EQ(registryBefore, Registry()) << "the registry items came back all the same";

  ASSERT_TRUE(RemoveDirectoryA((set + "\\manifest.txt.new").c_str()));
  DeleteFileA((app + "\\app.exe").c_str());
  RemoveDirectoryA(app.c_str());
  EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
  EXPECT_EQ("", report) << "the items already back are not named again";
  EXPECT_TRUE(diskBefore == Disk());
  EXPECT_FALSE(Exists(set));
}

// Sets of the first format are still restored, their registry files (8-bit texts) too. Their manifest
// cannot show that it was cut at a line end: what it names comes back, and whatever else the set holds
// stays in it rather than be deleted with it.
TEST_F(LeftoverSetTest, AFormat1SetIsRestoredAndWhatItsManifestDoesNotNameStays) {
  const RegistrySnapshot registryBefore = Registry();
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut at a line end" : "whole");
    const std::string set = Create(Items());
    std::string text = ReadBinaryFile(set + "\\manifest.txt");
    text = "Leftover set 1" + text.substr(text.find('\n'), text.rfind("end\t") - text.find('\n'));
    // The settings key as a set of the first format saved it: 8-bit texts, no mark.
    BackupContents old;
    old.infotags = {{kApplicationNameTag, std::string("App\0", 4)},
                    {kLeftoverKeyInfotag, "HKCU\\" + std::string(kSettings) + '\0'}};
    old.root.name = "App";
    old.root.values = {{"Zoom", REG_SZ, std::string("3\0", 2)}};
    SaveRegistry(set + "\\registry\\1.bak", old);
    if (cut) text = text.substr(0, text.find("reg\t2\t"));
    WriteText(set + "\\manifest.txt", text);
    ASSERT_EQ(LeftoverSetState::kWhole, LeftoverSet_Examine(set.c_str(), nullptr));

    std::string report;
    EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
    EXPECT_TRUE(Exists(app + "\\settings.ini"));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vendor\\App", 0, KEY_READ, &key));
    wchar_t zoom[8] = L"";
    DWORD size = sizeof zoom;
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryValueExW(key, L"Zoom", nullptr, nullptr, reinterpret_cast<BYTE*>(zoom), &size));
    RegCloseKey(key);
    EXPECT_EQ(std::wstring(L"3"), zoom);
    if (!cut) {
      EXPECT_EQ("", report);
      EXPECT_FALSE(Exists(set));
      EXPECT_NE(registryBefore, Registry());
      MakeLeftovers();
      continue;
    }
    EXPECT_EQ(set + " still holds what its manifest does not name; it stays there.\r\n", report);
    EXPECT_TRUE(Exists(set + "\\registry\\2.bak")) << "the value the lost line named is still saved";
    EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, "Software\\Vendor\\App\\Recent"))
        << "the old registry file held no subkeys";
  }
}

TEST_F(LeftoverSetTest, DeleteRemovesASetWholeAndNothingElse) {
  const std::string set = Create(Items());
  WriteText(set + "\\manifest.txt", "damaged");
  EXPECT_FALSE(LeftoverSet_Delete(root.path().c_str()));
  EXPECT_FALSE(LeftoverSet_Delete((set + "\\files").c_str()));
  EXPECT_TRUE(LeftoverSet_Delete(set.c_str()));
  EXPECT_FALSE(Exists(set));
  EXPECT_TRUE(Exists(root.path() + "\\Vendor\\Other\\keep.txt"));
}
