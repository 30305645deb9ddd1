// Old values in leftover sets, on a scratch registry: removing one writes back what the value had
// before the install; restoring puts the installed value back byte for byte, type included, but only
// over what the removal wrote; a refused write puts everything back; a registry link on the way
// refuses it both ways; the set's .reg twin holds the installed value.
#include "backup/leftover_value_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/leftover_manifest.h"
#include "backup/leftover_set_win.h"
#include "backup/reg_file_win.h"
#include "catalogue/registry_win.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/registry_snapshot_win.h"

namespace {

constexpr const char* kShared = "Software\\Vendor\\Shared";

std::string Wide(const wchar_t* text) {
  return std::string(reinterpret_cast<const char*>(text), (wcslen(text) + 1) * sizeof(wchar_t));
}

// Writes raw data as the wide calls give it back.
void SetRaw(const char* path, const wchar_t* name, DWORD type, const std::string& data) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                          static_cast<DWORD>(data.size())));
  RegCloseKey(key);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

LeftoverItem OldValue(const std::string& path, const std::string& name, DWORD type, const std::string& data) {
  LeftoverItem item;
  item.kind = LeftoverKind::kOldValue;
  item.root = kSourceUser;
  item.path = path;
  item.valueName = name;
  item.oldType = type;
  item.oldData = data;
  return item;
}

LeftoverItem Key(const std::string& path) {
  LeftoverItem item;
  item.kind = LeftoverKind::kKey;
  item.root = kSourceUser;
  item.path = path;
  item.checked = true;
  return item;
}

// What the install left: the vendor's shared key, whose Theme it changed from a DWORD to a text the
// code page cannot carry, and a settings key of its own.
class LeftoverValueTest : public ::testing::Test {
 public:
  RegistrySandbox sandbox;
  TempDir backups;
  const std::string old = std::string("\2\0\0\0", 4);  // REG_DWORD 2, before the install

  void SetUp() override {
    Backup_SetDirectoryForTests(backups.path().c_str());
    SetRaw(kShared, L"Theme", REG_EXPAND_SZ, Wide(L"%APPDATA%\\\x65E5\x672C green"));
    SetRaw(kShared, L"Keep", REG_SZ, Wide(L"yes"));
    SetRaw("Software\\Vendor\\App", L"Zoom", REG_DWORD, std::string("\3\0\0\0", 4));
  }
  void TearDown() override {
    registryApi = kRegistryPlatform;
    Backup_SetDirectoryForTests(nullptr);
  }
  static RegistrySnapshot Registry() { return TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software"); }
  static std::pair<DWORD, std::string> Theme() {
    return TakeRegistrySnapshot(HKEY_CURRENT_USER, kShared).values["Theme"];
  }
  std::vector<LeftoverItem> Items() const {
    return {Key("Software\\Vendor\\App"), OldValue(kShared, "Theme", REG_DWORD, old)};
  }
};

TEST_F(LeftoverValueTest, RemoveWritesTheOldValueAndRestorePutsTheInstalledOneBackExactly) {
  const RegistrySnapshot before = Registry();
  const auto installed = Theme();
  std::string set, report;
  ASSERT_TRUE(LeftoverSet_Create("App", Items(), &set, &report)) << report;
  EXPECT_EQ(std::make_pair(DWORD(REG_DWORD), old), Theme()) << "the value it had before the install";
  EXPECT_EQ("yes", TakeRegistrySnapshot(HKEY_CURRENT_USER, kShared).values["Keep"].second.substr(0, 3))
      << "the rest of its key stays";
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, "Software\\Vendor\\App"));

  LeftoverManifest manifest;
  ASSERT_TRUE(LeftoverManifest_Decode(ReadBinaryFile(set + "\\manifest.txt"), &manifest));
  EXPECT_EQ(3, manifest.version);
  ASSERT_EQ(2u, manifest.entries.size());
  EXPECT_EQ(LeftoverKind::kOldValue, manifest.entries[1].kind);
  EXPECT_EQ(old, manifest.entries[1].oldData);
  // The twin holds what a restore puts back: the installed text, as regedit writes REG_EXPAND_SZ.
  const std::string twin = ReadBinaryFile(set + "\\" + kLeftoverRegTwinFile);
  std::wstring wide(reinterpret_cast<const wchar_t*>(twin.data()), twin.size() / sizeof(wchar_t));
  EXPECT_NE(std::wstring::npos, wide.find(L"[HKEY_CURRENT_USER\\Software\\Vendor\\Shared]")) << twin.size();
  EXPECT_NE(std::wstring::npos, wide.find(L"\"Theme\"=hex(2):25,00,41,00,50,00")) << "the installed data";

  EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
  EXPECT_EQ("", report);
  EXPECT_EQ(installed, Theme());
  EXPECT_EQ(before, Registry());
  EXPECT_FALSE(Exists(set)) << "a set whose items all went back is gone";
}

TEST_F(LeftoverValueTest, AValueChangedSinceTheRemovalStaysAndSoDoesItsItem) {
  const auto installed = Theme();
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted since" : "changed since");
    std::string set, report;
    ASSERT_TRUE(LeftoverSet_Create("App", {OldValue(kShared, "Theme", REG_DWORD, old)}, &set, &report))
        << report;
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kShared, 0, KEY_ALL_ACCESS, &key));
    if (deleted)
      RegDeleteValueA(key, "Theme");
    else
      RegSetValueExA(key, "Theme", 0, REG_SZ, reinterpret_cast<const BYTE*>("red"), 4);
    const RegistrySnapshot mine = Registry();
    EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report));
    EXPECT_EQ("Skipped HKCU\\Software\\Vendor\\Shared [Theme]: it was changed since it was put back.\r\n",
              report);
    EXPECT_EQ(mine, Registry()) << "the user's newer choice stays";
    EXPECT_TRUE(Exists(set + "\\registry\\0.bak")) << "and the item stays in the set";
    // Once it holds what the removal wrote again, the next restore finishes.
    SetRaw(kShared, L"Theme", REG_DWORD, old);
    EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
    EXPECT_EQ(installed, Theme());
    EXPECT_FALSE(Exists(set));
    RegCloseKey(key);
  }
}

LONG WINAPI RefuseTheme(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  if (name && std::wstring(name) == L"Theme") return ERROR_ACCESS_DENIED;
  return kRegistryPlatform.setValue(key, name, reserved, type, data, size);
}

TEST_F(LeftoverValueTest, ARefusedWritePutsEverythingBackBothWays) {
  const RegistrySnapshot before = Registry();
  registryApi.setValue = RefuseTheme;
  std::string set, report;
  EXPECT_FALSE(LeftoverSet_Create("App", Items(), &set, &report));
  EXPECT_EQ("", set) << "nothing is left in a set";
  EXPECT_NE(std::string::npos,
            report.find("Could not remove HKCU\\Software\\Vendor\\Shared [Theme]: it could not be written"))
      << report;
  EXPECT_EQ(before, Registry()) << "the key removed before it is back";

  registryApi = kRegistryPlatform;
  ASSERT_TRUE(LeftoverSet_Create("App", Items(), &set, &report)) << report;
  registryApi.setValue = RefuseTheme;
  EXPECT_EQ(0, LeftoverSet_Restore(set.c_str(), &report));
  EXPECT_NE(std::string::npos,
            report.find("Could not restore HKCU\\Software\\Vendor\\Shared [Theme]: it could not be written."))
      << report;
  EXPECT_EQ(std::make_pair(DWORD(REG_DWORD), old), Theme());
  EXPECT_TRUE(Exists(set + "\\registry\\1.bak")) << "it stays in the set";
  registryApi = kRegistryPlatform;
  EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
  EXPECT_EQ(before, Registry());
}

TEST_F(LeftoverValueTest, ARegistryLinkOnTheWayRefusesItBothWays) {
  SetRaw("Software\\Elsewhere", L"Theme", REG_DWORD, old);
  const RegistrySnapshot elsewhere = TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software\\Elsewhere");
  // On the way in: the value's own key is a link to another key.
  RegistrySandbox::LinkAt(HKEY_CURRENT_USER, "Software\\Linked", HKEY_CURRENT_USER, "Software\\Elsewhere");
  std::string set, report;
  EXPECT_FALSE(
      LeftoverSet_Create("App", {OldValue("Software\\Linked", "Theme", REG_SZ, Wide(L"x"))}, &set, &report));
  EXPECT_NE(std::string::npos, report.find("HKCU\\Software\\Linked is a registry link")) << report;
  EXPECT_EQ(elsewhere, TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software\\Elsewhere"));

  // On the way back: the value's key was replaced by a link to a key that holds what the removal wrote.
  ASSERT_TRUE(LeftoverSet_Create("App", {OldValue(kShared, "Theme", REG_DWORD, old)}, &set, &report))
      << report;
  HKEY vendor = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vendor", 0, KEY_ALL_ACCESS, &vendor));
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(vendor, "Shared"));
  RegCloseKey(vendor);
  RegistrySandbox::LinkAt(HKEY_CURRENT_USER, kShared, HKEY_CURRENT_USER, "Software\\Elsewhere");
  EXPECT_EQ(0, LeftoverSet_Restore(set.c_str(), &report));
  EXPECT_EQ(
      "Could not restore HKCU\\Software\\Vendor\\Shared [Theme]: HKCU\\Software\\Vendor\\Shared is a "
      "registry "
      "link.\r\n",
      report);
  EXPECT_EQ(elsewhere, TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software\\Elsewhere"));
  EXPECT_TRUE(Exists(set + "\\registry\\0.bak"));
}

}  // namespace
