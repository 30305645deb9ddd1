#include "workflows/dfl_registry_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "catalogue/registry_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

std::string EntryPath(const std::string& relative) {
  return std::string(kUninstallKeyPath) + "\\" + relative;
}

void AddTree(const std::string& path, int depth) {
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, EntryPath(path), {"Value", "v"});
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, EntryPath(path), {"", "default"});
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, EntryPath(path),
                              {"Bin", std::string(5000, '\x7f'), REG_BINARY});
  if (depth > 0) {
    AddTree(path + "\\Child A", depth - 1);
    AddTree(path + "\\Child B", depth - 1);
  }
}

// Refusals Wine never gives, keyed by the name asked for.
const char* refusedOpen = nullptr;
const char* refusedDelete = nullptr;
LONG WINAPI RefusingOpen(HKEY parent, LPCSTR name, DWORD options, REGSAM access, PHKEY result) {
  if (refusedOpen && name && std::strcmp(name, refusedOpen) == 0) return ERROR_ACCESS_DENIED;
  return RegOpenKeyExA(parent, name, options, access, result);
}
LONG WINAPI RefusingDelete(HKEY parent, LPCSTR name) {
  if (refusedDelete && std::strcmp(name, refusedDelete) == 0) return ERROR_ACCESS_DENIED;
  return RegDeleteKeyA(parent, name);
}

class DflRegistryTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  void SetUp() override {
    dflRegistry.openKey = RefusingOpen;
    dflRegistry.deleteKey = RefusingDelete;
  }
  void TearDown() override {
    dflRegistry = {RegOpenKeyExA, RegDeleteKeyA, RegDeleteValueA};
    refusedOpen = refusedDelete = nullptr;
  }
};

}  // namespace

TEST_F(DflRegistryTest, DeletesNestedTreesAndManySiblings) {
  AddTree("Deep", 4);
  for (int i = 0; i < 40; ++i) {
    const std::string sub = "Wide\\Sub " + std::to_string(i);
    RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, EntryPath(sub), {"N", std::to_string(i)});
  }
  sandbox.AddEntry({"Neighbour", {{"DisplayName", "stays"}}});
  EXPECT_TRUE(DFL_DeleteRegKey("Deep"));
  EXPECT_TRUE(DFL_DeleteRegKey("Wide"));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryPath("Deep")));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryPath("Wide")));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryPath("Neighbour")));
  EXPECT_TRUE(DFL_IsRegkeyDeleted("Deep"));
  EXPECT_FALSE(DFL_IsRegkeyDeleted("Neighbour"));
}

TEST_F(DflRegistryTest, MissingEntryIsNotReportedAsDeletedByUs) {
  EXPECT_FALSE(DFL_DeleteRegKey("NeverThere"));
  EXPECT_TRUE(DFL_IsRegkeyDeleted("NeverThere"));
}

TEST_F(DflRegistryTest, RefusedEntryIsLeftWholeAndNotCountedAsGone) {
  AddTree("Locked", 1);
  refusedOpen = "Locked";
  EXPECT_FALSE(DFL_DeleteRegKey("Locked"));
  EXPECT_FALSE(DFL_IsRegkeyDeleted("Locked"));  // access denied is not "gone"
  refusedOpen = nullptr;
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryPath("Locked\\Child A")));
}

TEST_F(DflRegistryTest, PartlyDeletedTreeReportsFailure) {
  AddTree("Partial", 2);
  refusedDelete = "Child B";  // one grandchild level refuses
  EXPECT_FALSE(DFL_DeleteRegKey("Partial"));
  refusedDelete = nullptr;
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryPath("Partial")));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryPath("Partial\\Child A\\Child A")));
}
