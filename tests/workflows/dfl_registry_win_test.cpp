#include "workflows/dfl_registry_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "catalogue/registry_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/registry_snapshot_win.h"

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

// Refusals Wine never gives, keyed by the name asked for, or by the count of key deletions.
const char* refusedOpen = nullptr;
const char* refusedDelete = nullptr;
int deletesBeforeRefusal = -1;  // the delete after this many is refused; -1: none
LONG WINAPI RefusingOpen(HKEY parent, LPCSTR name, DWORD options, REGSAM access, PHKEY result) {
  if (refusedOpen && name && std::strcmp(name, refusedOpen) == 0) return ERROR_ACCESS_DENIED;
  return RegOpenKeyExA(parent, name, options, access, result);
}
LONG WINAPI RefusingDelete(HKEY parent, LPCSTR name) {
  if (refusedDelete && std::strcmp(name, refusedDelete) == 0) return ERROR_ACCESS_DENIED;
  if (deletesBeforeRefusal == 0) return ERROR_ACCESS_DENIED;
  if (deletesBeforeRefusal > 0) --deletesBeforeRefusal;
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
    deletesBeforeRefusal = -1;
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

TEST_F(DflRegistryTest, DeletionRefusedPartWayLeavesTheEntryAsItWas) {
  AddTree("Partial", 2);  // the entry's own key, two children and four grandchildren
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, EntryPath("Partial"),
                              {"NoTerminator", "text", REG_SZ, /*noNul=*/true});
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, EntryPath("Partial"), {"Empty", "", REG_BINARY});
  const RegistrySnapshot before = TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, EntryPath("Partial"));
  ASSERT_EQ(2u, before.keys.size());
  // Keys go children first: refusal 0 hits the first grandchild, 2 a child once its own children
  // are gone, 6 the entry's own key after everything below it.
  for (int refusedAt = 0; refusedAt < 7; ++refusedAt) {
    deletesBeforeRefusal = refusedAt;
    EXPECT_FALSE(DFL_DeleteRegKey("Partial")) << refusedAt;
    deletesBeforeRefusal = -1;
    EXPECT_TRUE(before == TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, EntryPath("Partial"))) << refusedAt;
  }
  refusedDelete = "Child B";  // a whole level of names refuses
  EXPECT_FALSE(DFL_DeleteRegKey("Partial"));
  EXPECT_TRUE(before == TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, EntryPath("Partial")));
  refusedDelete = nullptr;
  EXPECT_TRUE(DFL_DeleteRegKey("Partial"));
}
