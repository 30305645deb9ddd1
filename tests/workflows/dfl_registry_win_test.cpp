#include "workflows/dfl_registry_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <sddl.h>
#include <shlwapi.h>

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

// Refusals Wine never gives, keyed by the name asked for, or by the count of key deletions; and
// someone else removing the entry at the moment the deletion opens it.
const char* refusedOpen = nullptr;
const wchar_t* refusedDelete = nullptr;
const wchar_t* refusedCreate = nullptr;
const wchar_t* refusedSet = nullptr;
const wchar_t* vanishing = nullptr;
const wchar_t* guarded = nullptr;
int deletesBeforeRefusal = -1;  // the delete after this many is refused; -1: none
LONG WINAPI OpenWhileItVanishes(HKEY parent, LPCWSTR name, DWORD options, REGSAM access, PHKEY result) {
  // The deletion's own open (it asks for no DELETE right; the check before it does).
  char narrow[256] = "";
  WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, sizeof narrow, nullptr, nullptr);
  if (refusedOpen && std::strcmp(narrow, refusedOpen) == 0) return ERROR_ACCESS_DENIED;
  // A key whose access rules deny value writes and subkey creation: refused when opened for them.
  if (guarded && lstrcmpW(name, guarded) == 0 && (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)))
    return ERROR_ACCESS_DENIED;
  if (vanishing && lstrcmpW(name, vanishing) == 0 && !(access & DELETE)) SHDeleteKeyW(parent, name);
  return RegOpenKeyExW(parent, name, options, access, result);
}
LONG WINAPI RefusingDelete(HKEY parent, LPCWSTR name, REGSAM view, DWORD reserved) {
  if (refusedDelete && lstrcmpW(name, refusedDelete) == 0) return ERROR_ACCESS_DENIED;
  if (deletesBeforeRefusal == 0) return ERROR_ACCESS_DENIED;
  if (deletesBeforeRefusal > 0) --deletesBeforeRefusal;
  return kRegistryPlatform.deleteKey(parent, name, view, reserved);
}
LONG WINAPI RefusingCreate(HKEY parent, LPCWSTR name, DWORD reserved, LPWSTR keyClass, DWORD options,
                           REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
  if (refusedCreate && lstrcmpW(name, refusedCreate) == 0) return ERROR_ACCESS_DENIED;
  return RegCreateKeyExW(parent, name, reserved, keyClass, options, access, security, result, disposition);
}
LONG WINAPI RefusingSet(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  if (refusedSet && lstrcmpW(name, refusedSet) == 0) return ERROR_ACCESS_DENIED;
  return RegSetValueExW(key, name, reserved, type, data, size);
}

class DflRegistryTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  void SetUp() override {
    registryApi.openKey = OpenWhileItVanishes;
    registryApi.deleteKey = RefusingDelete;
    registryApi.createKey = RefusingCreate;
    registryApi.setValue = RefusingSet;
  }
  void TearDown() override {
    registryApi = kRegistryPlatform;
    refusedOpen = nullptr;
    refusedDelete = refusedCreate = refusedSet = vanishing = guarded = nullptr;
    deletesBeforeRefusal = -1;
  }
};

// Creates a key below the uninstall key with the given options and security descriptor (SDDL).
void CreateKey(const std::wstring& relative, DWORD options, const wchar_t* sddl = nullptr) {
  SECURITY_ATTRIBUTES security = {sizeof security, nullptr, FALSE};
  if (sddl) {
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        sddl, SDDL_REVISION_1, &security.lpSecurityDescriptor, nullptr));
  }
  HKEY key = nullptr;
  const std::wstring path = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + relative;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, options,
                                           KEY_ALL_ACCESS, sddl ? &security : nullptr, &key, nullptr));
  RegCloseKey(key);
  if (security.lpSecurityDescriptor) LocalFree(security.lpSecurityDescriptor);
}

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

// A registry link inside an entry reaches another key: deleting the entry must not delete that key.
TEST_F(DflRegistryTest, AnEntryHoldingARegistryLinkIsLeftWholeAndWhatItPointsToUntouched) {
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Precious\\Inner", {"Keep", "mine"});
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Precious", {"Keep", "mine too"});
  sandbox.AddEntry({"Linked", {{"DisplayName", "Linked"}, {"UninstallString", "x"}}});
  RegistrySandbox::LinkAt(HKEY_LOCAL_MACHINE, EntryPath("Linked\\Shared"), HKEY_CURRENT_USER,
                          "Software\\Precious");
  ASSERT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryPath("Linked\\Shared\\Inner")));
  // Deleted and put back would do for the values, not for the time the key was written.
  const auto writtenAt = [] {
    HKEY inner = nullptr;
    FILETIME time = {};
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Precious\\Inner", 0, KEY_READ, &inner) == ERROR_SUCCESS) {
      REG_GetLastWriteTime(inner, &time);
      RegCloseKey(inner);
    }
    return time;
  };
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  const FILETIME before = writtenAt();
  // From then on, a write to the key (a deletion put back) would give it a later time.
  ASSERT_TRUE(WaitPastClockIncrement(before));
  EXPECT_FALSE(DFL_DeleteRegKey("Linked"));
  EXPECT_EQ(ticks(before), ticks(writtenAt()));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryPath("Linked")));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, "Software\\Precious\\Inner"));
  HKEY precious = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Precious", 0, KEY_READ, &precious));
  char keep[32] = "";
  EXPECT_TRUE(REG_QueryTextInto(precious, "Keep", keep, sizeof keep));
  RegCloseKey(precious);
  EXPECT_STREQ("mine too", keep);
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
  refusedDelete = L"Child B";  // a whole level of names refuses
  EXPECT_FALSE(DFL_DeleteRegKey("Partial"));
  EXPECT_TRUE(before == TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, EntryPath("Partial")));
  refusedDelete = nullptr;
  EXPECT_TRUE(DFL_DeleteRegKey("Partial"));
}

// A key whose access rules deny value writes and subkey creation (an installer's or a service's): its
// deletion could not be undone, so nothing of the entry is deleted, and the key is named.
TEST_F(DflRegistryTest, AKeyThatMayNotBeChangedLeavesTheWholeEntryUntouched) {
  AddTree("Guarded", 1);
  // Access rules that deny value writes and subkey creation; this Wine does not enforce a key's
  // access rules for its owner, so the refusal they give on open is injected.
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, EntryPath("Guarded\\Child A\\Locked"), {"V", "v"});
  guarded = L"Locked";
  const RegistrySnapshot before = TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, EntryPath("Guarded"));
  const DflResult result = DFL_DeleteEntry("Guarded");
  EXPECT_EQ(DflOutcome::kNotDeleted, result.outcome);
  EXPECT_EQ("Guarded\\Child A\\Locked", result.refusedKey);
  EXPECT_TRUE(before == TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, EntryPath("Guarded"))) << "nothing deleted";
}

// Refusals in the undo as well: what cannot be put back is named, and everything else, before and
// after it, is put back all the same.
TEST_F(DflRegistryTest, UndoCarriesOnPastWhatItCannotPutBackAndNamesIt) {
  sandbox.AddEntry({"Hold", {{"DisplayName", "Held App"}, {"UninstallString", "u.exe"}}});
  for (const char* sub : {"First", "Second", "Third"})
    RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, EntryPath(std::string("Hold\\") + sub), {"V", sub});
  refusedDelete = L"Hold";  // the entry's own key, after everything below it is gone
  refusedCreate = L"Second";
  refusedSet = L"DisplayName";
  const DflResult result = DFL_DeleteEntry("Hold");
  EXPECT_EQ(DflOutcome::kPartlyLost, result.outcome);
  EXPECT_EQ((std::vector<std::string>{"Hold : DisplayName", "Hold\\Second"}), result.notPutBack);
  const RegistrySnapshot after = TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, EntryPath("Hold"));
  EXPECT_EQ(0u, after.values.count("DisplayName"));
  EXPECT_EQ(1u, after.values.count("UninstallString"));
  EXPECT_EQ(0u, after.keys.count("Second"));
  EXPECT_EQ(1u, after.keys.count("First"));
  ASSERT_EQ(1u, after.keys.count("Third"));
  EXPECT_EQ(1u, after.keys.at("Third").values.count("V"));
}

// Whether a key is volatile, as Windows answers it from Vista on (NtQueryKey's key flags). Wine 8 does
// not answer (registryApi.isVolatile gives ERROR_NOT_SUPPORTED there), so this stands in for Windows'
// answer, told by the key's name which keys the test made volatile; where the system answers, its
// answer is taken.
const wchar_t* const kMadeVolatile[] = {L"\\Session", L"\\Token"};
LONG WINAPI VolatileAsWindowsSays(HKEY key, BOOL* isVolatile) {
  if (kRegistryPlatform.isVolatile(key, isVolatile) == ERROR_SUCCESS) return ERROR_SUCCESS;
  using NtQueryKeyFn = LONG(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
  const auto queryKey = reinterpret_cast<NtQueryKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryKey")));
  constexpr int kKeyNameInformation = 3;
  std::vector<BYTE> buffer(4096);
  ULONG needed = 0;
  if (!queryKey ||
      queryKey(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) < 0)
    return ERROR_NOT_SUPPORTED;
  ULONG bytes = 0;
  std::memcpy(&bytes, buffer.data(), sizeof bytes);
  const std::wstring name(reinterpret_cast<const wchar_t*>(buffer.data() + sizeof bytes),
                          bytes / sizeof(wchar_t));
  *isVolatile = FALSE;
  for (const wchar_t* end : kMadeVolatile) {
    const std::wstring tail = end;
    if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
      *isVolatile = TRUE;
  }
  return ERROR_SUCCESS;
}

LONG WINAPI NoAnswerOnVolatility(HKEY, BOOL*) { return ERROR_NOT_SUPPORTED; }

// Whether the registry refuses a lasting subkey below the key: only a volatile key does.
LONG CreateLastingChild(const std::string& relative) {
  HKEY key = nullptr;
  const LONG status =
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, EntryPath(relative + "\\Lasting").c_str(), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status == ERROR_SUCCESS) {
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, EntryPath(relative + "\\Lasting").c_str());
  }
  return status;
}

// A volatile subkey of a lasting entry, with a volatile child: put back after a refusal part-way,
// both are volatile again (a lasting child below them is refused), the entry lasting, and the undo
// goes on to everything after them.
TEST_F(DflRegistryTest, VolatileKeysComeBackVolatile) {
  registryApi.isVolatile = VolatileAsWindowsSays;
  AddTree("Fleeting", 0);
  CreateKey(L"Fleeting\\Session", REG_OPTION_VOLATILE);
  CreateKey(L"Fleeting\\Session\\Token", REG_OPTION_VOLATILE);
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, EntryPath("Fleeting\\Session\\Token"), {"T", "1"});
  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, EntryPath("Fleeting\\Zed"), {"Z", "z"});
  ASSERT_EQ(ERROR_CHILD_MUST_BE_VOLATILE, CreateLastingChild("Fleeting\\Session"));
  const RegistrySnapshot before = TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, EntryPath("Fleeting"));
  for (const wchar_t* refused : {L"Session", L"Fleeting"}) {
    refusedDelete = refused;
    const DflResult result = DFL_DeleteEntry("Fleeting");
    EXPECT_EQ(DflOutcome::kPutBack, result.outcome);
    EXPECT_TRUE(before == TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, EntryPath("Fleeting")));
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE, CreateLastingChild("Fleeting\\Session"))
        << "refused at " << refused;
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE, CreateLastingChild("Fleeting\\Session\\Token"));
    EXPECT_EQ(ERROR_SUCCESS, CreateLastingChild("Fleeting\\Zed")) << "a lasting key comes back lasting";
  }
  refusedDelete = nullptr;
  EXPECT_EQ(DflOutcome::kDeleted, DFL_DeleteEntry("Fleeting").outcome);
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryPath("Fleeting")));
}

// Where the system does not say whether a key is volatile (Wine 8, Windows XP), a key below a volatile
// one still comes back volatile: the registry refuses it as lasting there.
TEST_F(DflRegistryTest, WithoutTheSystemsAnswerAChildOfAVolatileKeyComesBackVolatile) {
  registryApi.isVolatile = NoAnswerOnVolatility;
  AddTree("Fleeting", 0);
  CreateKey(L"Fleeting\\Session", REG_OPTION_VOLATILE);
  CreateKey(L"Fleeting\\Session\\Token", REG_OPTION_VOLATILE);
  refusedDelete = L"Session";
  EXPECT_EQ(DflOutcome::kPutBack, DFL_DeleteEntry("Fleeting").outcome);
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryPath("Fleeting\\Session\\Token")));
  EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE, CreateLastingChild("Fleeting\\Session\\Token"));
}

// Removed by someone else (its own uninstaller) between the hold and the delete: that is success, and
// nothing is recreated.
TEST_F(DflRegistryTest, AnEntryRemovedMeanwhileIsGoneAndNotRecreated) {
  AddTree("Vanishing", 1);
  vanishing = L"Vanishing";
  EXPECT_EQ(DflOutcome::kAlreadyGone, DFL_DeleteEntry("Vanishing").outcome);
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, EntryPath("Vanishing")));
  EXPECT_EQ(DflOutcome::kAlreadyGone, DFL_DeleteEntry("Vanishing").outcome);
}

// Names and text the code page cannot carry (a lone surrogate) come back exactly.
TEST_F(DflRegistryTest, UndoPutsBackWideNamesAndBytesExactly) {
  sandbox.AddEntry({"Wide", {{"DisplayName", "Wide App"}}});
  HKEY entry = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, EntryPath("Wide").c_str(), 0, KEY_ALL_ACCESS, &entry));
  const wchar_t lone[] = {L'x', 0xD800, L'y', 0};
  ASSERT_EQ(ERROR_SUCCESS,
            RegSetValueExW(entry, lone, 0, REG_SZ, reinterpret_cast<const BYTE*>(lone), sizeof lone));
  RegCloseKey(entry);
  CreateKey(std::wstring(L"Wide\\") + lone, REG_OPTION_NON_VOLATILE);
  refusedDelete = L"Wide";
  EXPECT_EQ(DflOutcome::kPutBack, DFL_DeleteEntry("Wide").outcome);
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, EntryPath("Wide").c_str(), 0, KEY_READ, &entry));
  wchar_t data[8] = {};
  DWORD size = sizeof data, type = 0;
  EXPECT_EQ(ERROR_SUCCESS,
            RegQueryValueExW(entry, lone, nullptr, &type, reinterpret_cast<BYTE*>(data), &size));
  EXPECT_EQ(sizeof lone, size);
  EXPECT_EQ(0, std::memcmp(lone, data, sizeof lone));
  HKEY sub = nullptr;
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(entry, lone, 0, KEY_READ, &sub));
  if (sub) RegCloseKey(sub);
  RegCloseKey(entry);
}
