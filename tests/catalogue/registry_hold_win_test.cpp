// The one deletion of a key tree, on its own: what it could not delete is named, and a key that has
// become a registry link since it was read is not deleted through.
#include "catalogue/registry_hold_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <shlwapi.h>

#include <string>
#include <vector>

#include "catalogue/registry_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/registry_snapshot_win.h"

namespace {

LONG WINAPI RefuseDeletingSub(HKEY parent, LPCWSTR name, REGSAM view, DWORD reserved) {
  return lstrcmpW(name, L"Sub") == 0 ? ERROR_ACCESS_DENIED
                                     : kRegistryPlatform.deleteKey(parent, name, view, reserved);
}
LONG WINAPI RefuseDeletingValueV(HKEY key, LPCWSTR name) {
  return lstrcmpW(name, L"V") == 0 ? ERROR_ACCESS_DENIED : kRegistryPlatform.deleteValue(key, name);
}

// Every key name a deletion was asked for: on Windows, deleting a link's name deletes the key it points
// to, while Wine 8 refuses it, so the promise is checked where it is made: no delete asks for a link.
std::vector<std::wstring> deleteAsked;
LONG WINAPI RecordDeleteKey(HKEY parent, LPCWSTR name, REGSAM view, DWORD reserved) {
  deleteAsked.push_back(name);
  return kRegistryPlatform.deleteKey(parent, name, view, reserved);
}

class RegHoldTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  RegKey software;

  void SetUp() override {
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\App", {"V", "v"});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\App\\Sub", {"S", "s"});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\App\\Cache", {"A", "cached"});
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, software.receive()));
  }
  void TearDown() override { registryApi = kRegistryPlatform; }

  HeldKey Hold() {
    HeldKey held;
    EXPECT_EQ(ERROR_SUCCESS, RegHold_Read(software, L"App", 0, &held));
    return held;
  }
};

// Refusals go on to everything else and are named, as the undo names what it could not put back.
TEST_F(RegHoldTest, WhatCouldNotBeDeletedIsNamedAndTheRestIsDeleted) {
  HeldKey held = Hold();
  registryApi.deleteKey = RefuseDeletingSub;
  registryApi.deleteValue = RefuseDeletingValueV;
  std::vector<std::wstring> notDeleted;
  EXPECT_FALSE(RegHold_Delete(software, &held, 0, &notDeleted));
  EXPECT_EQ((std::vector<std::wstring>{L"App\\Sub", L"App : V", L"App"}), notDeleted);
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, "Software\\App\\Cache"));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, "Software\\App\\Sub"));

  registryApi = kRegistryPlatform;
  EXPECT_TRUE(RegHold_Restore(software, held, 0).empty());
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, "Software\\App\\Cache"));
}

// Read whole, then replaced by a registry link before the deletion: the link is neither followed nor
// deleted, so what it points to keeps every value, and it is named among what could not be deleted.
TEST_F(RegHoldTest, AKeyThatBecameALinkSinceItWasReadIsNotDeletedThrough) {
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Precious", {"A", "mine"});
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Precious\\Inner", {"Keep", "mine too"});
  HeldKey held = Hold();
  ASSERT_EQ(ERROR_SUCCESS, SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\App\\Cache"));
  RegistrySandbox::LinkAt(HKEY_CURRENT_USER, "Software\\App\\Cache", HKEY_CURRENT_USER, "Software\\Precious");
  const RegistrySnapshot precious = TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software\\Precious");

  deleteAsked.clear();
  registryApi.deleteKey = RecordDeleteKey;
  std::vector<std::wstring> notDeleted;
  EXPECT_FALSE(RegHold_Delete(software, &held, 0, &notDeleted));
  EXPECT_EQ((std::vector<std::wstring>{L"App\\Cache", L"App"}), notDeleted);
  EXPECT_EQ((std::vector<std::wstring>{L"Sub", L"App"}), deleteAsked);
  EXPECT_EQ(precious, TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software\\Precious"));
  EXPECT_TRUE(REG_IsLink(software, L"App\\Cache", 0)) << "the link itself stays";
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, "Software\\App\\Sub"));
}

}  // namespace
