/*
 * Builds a throwaway registry for tests. A uniquely named tree under the real HKEY_CURRENT_USER
 * holds HKLM and HKCU subkeys, and RegOverridePredefKey points this process's two roots at them
 * for the sandbox's lifetime. Entries, values, links and ARP cache records are written through the
 * redirected roots, and the destructor lifts the redirection and deletes the tree. The same unique
 * suffix names temporary directories, which TempDir creates and removes with their contents; small
 * file and clock helpers sit alongside.
 */
#include "tests/support/registry_sandbox_win.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "catalogue/registry_win.h"

namespace {

// Joins the process id, tick count and a per-process counter, e.g. 4120-983311-0; the counter
// keeps two names made in the same tick apart.
std::string UniqueSuffix() {
  static int counter = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%lu-%lu-%d", GetCurrentProcessId(), GetTickCount(), counter++);
  return text;
}

// A failure is recorded with EXPECT, the test goes on, and a null handle is returned.
HKEY CreateKey(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  const LONG status =
      RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  EXPECT_EQ(ERROR_SUCCESS, status) << "creating " << path;
  return key;
}

}  // namespace

RegistrySandbox::RegistrySandbox() {
  // The scratch tree lives in the real HKCU; opened before the remapping, the handles stay valid.
  scratchPath_ = "Software\\ReverezavivTests\\" + UniqueSuffix();
  scratchLocalMachine_ = CreateKey(HKEY_CURRENT_USER, scratchPath_ + "\\HKLM");
  scratchCurrentUser_ = CreateKey(HKEY_CURRENT_USER, scratchPath_ + "\\HKCU");
  EXPECT_EQ(ERROR_SUCCESS, RegOverridePredefKey(HKEY_LOCAL_MACHINE, scratchLocalMachine_));
  EXPECT_EQ(ERROR_SUCCESS, RegOverridePredefKey(HKEY_CURRENT_USER, scratchCurrentUser_));
  // The uninstall key is created inside the scratch HKLM, so it exists before any entry is added.
  HKEY uninstall = CreateKey(HKEY_LOCAL_MACHINE, kUninstallKeyPath);
  if (uninstall) RegCloseKey(uninstall);
}

RegistrySandbox::~RegistrySandbox() {
  // Overrides are lifted first so HKEY_CURRENT_USER names the real root again, where the scratch
  // tree lives and is deleted.
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  if (scratchLocalMachine_) RegCloseKey(scratchLocalMachine_);
  if (scratchCurrentUser_) RegCloseKey(scratchCurrentUser_);
  SHDeleteKeyA(HKEY_CURRENT_USER, scratchPath_.c_str());
}

void RegistrySandbox::SetValueAt(HKEY root, const std::string& path, const RegValueSpec& value) {
  HKEY key = CreateKey(root, path);
  if (!key) return;
  std::string data = value.data;
  const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ;
  // REG_SZ and REG_EXPAND_SZ get a terminating null unless noTerminator asks for the raw bytes;
  // other types are stored as given. An empty name sets the key's default value.
  if (text && !value.noTerminator) data.push_back('\0');
  EXPECT_EQ(ERROR_SUCCESS,
            RegSetValueExA(key, value.name.empty() ? nullptr : value.name.c_str(), 0, value.type,
                           reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size())));
  RegCloseKey(key);
}

bool RegistrySandbox::KeyExists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void RegistrySandbox::LinkAt(HKEY root, const std::string& path, HKEY targetRoot,
                             const std::string& targetPath) {
  // A link holds the target's name as the kernel knows it.
  HKEY target = nullptr;
  // ASSERT returns from the function on failure, so no link is made.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(targetRoot, targetPath.c_str(), 0, KEY_READ, &target)) << targetPath;
  using NtQueryKeyFn = LONG(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
  const auto queryKey = reinterpret_cast<NtQueryKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryKey")));
  ASSERT_NE(nullptr, queryKey);
  std::vector<BYTE> info(4096);
  ULONG length = 0;
  // The result is KEY_NAME_INFORMATION: a ULONG byte count followed by the name in UTF-16 with no
  // terminator.
  const LONG queried =
      queryKey(target, 3 /* KeyNameInformation */, info.data(), static_cast<ULONG>(info.size()), &length);
  RegCloseKey(target);
  ASSERT_GE(queried, 0);
  ULONG nameBytes = 0;
  std::memcpy(&nameBytes, info.data(), sizeof nameBytes);

  const std::size_t cut = path.rfind('\\');
  HKEY parent = CreateKey(root, path.substr(0, cut));
  ASSERT_NE(nullptr, parent);
  // The link's own name is the last path component, widened char by char.
  const std::wstring name(path.begin() + static_cast<std::ptrdiff_t>(cut + 1), path.end());
  HKEY link = nullptr;
  // REG_OPTION_CREATE_LINK makes a link key whose target is the SymbolicLinkValue set below;
  // volatile keeps it out of the saved hive.
  const LONG created =
      RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                      KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, nullptr);
  RegCloseKey(parent);
  ASSERT_EQ(ERROR_SUCCESS, created) << path;
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK,
                                          info.data() + sizeof nameBytes, nameBytes));
  RegCloseKey(link);
}

// Gives the entry key's path relative to the real HKEY_CURRENT_USER, inside the scratch tree, for
// code that opens it with the override lifted.
std::string RegistrySandbox::EntryPathForChildren(const std::string& keyName) const {
  return scratchPath_ + "\\HKLM\\" + kUninstallKeyPath + "\\" + keyName;
}

void RegistrySandbox::AddEntry(const EntrySpec& entry) {
  // Created relative to the uninstall key: the ANSI registry calls of Wine cut a whole path at 259
  // characters, and key names of 255 are to be tested.
  HKEY uninstall = CreateKey(entry.perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, kUninstallKeyPath);
  // The entry key is created even when it has no values, so an entry can be empty.
  HKEY key = uninstall ? CreateKey(uninstall, entry.keyName) : nullptr;
  if (key) RegCloseKey(key);
  if (uninstall) {
    for (const RegValueSpec& value : entry.values) SetValueAt(uninstall, entry.keyName, value);
    RegCloseKey(uninstall);
  }
  if (entry.hasArpRecord) SetArpRecordBytes(entry.keyName, ArpRecordBytes(entry.arp));
}

void RegistrySandbox::AddEntries(const std::vector<EntrySpec>& entries) {
  for (const EntrySpec& entry : entries) AddEntry(entry);
}

void RegistrySandbox::SetValue(const std::string& keyName, const RegValueSpec& value) {
  HKEY uninstall = CreateKey(HKEY_LOCAL_MACHINE, kUninstallKeyPath);
  if (!uninstall) return;
  SetValueAt(uninstall, keyName, value);
  RegCloseKey(uninstall);
}

void RegistrySandbox::DeleteValue(const std::string& keyName, const std::string& valueName) {
  HKEY uninstall = CreateKey(HKEY_LOCAL_MACHINE, kUninstallKeyPath);
  HKEY key = nullptr;
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(uninstall, keyName.c_str(), 0, KEY_ALL_ACCESS, &key));
  if (key) {
    RegDeleteValueA(key, valueName.c_str());
    RegCloseKey(key);
  }
  RegCloseKey(uninstall);
}

void RegistrySandbox::DeleteEntry(const std::string& keyName) {
  HKEY uninstall = CreateKey(HKEY_LOCAL_MACHINE, kUninstallKeyPath);
  // Removes the entry key with all its subkeys.
  EXPECT_EQ(ERROR_SUCCESS, SHDeleteKeyA(uninstall, keyName.c_str()));
  RegCloseKey(uninstall);
}

// Starts with 28 header bytes, with the size little-endian at offset 8. Then comes the icon path
// with a zero after each char, a two-byte terminator, and padding to 552. Size 500 (0x1F4) sets
// bytes 8 and 9 to 0xF4 and 0x01; an 8-char path ends at byte 46.
std::string RegistrySandbox::ArpRecordBytes(const ArpRecordSpec& arp) {
  std::string bytes(28, '\0');
  bytes[0] = 0x1c;  // the header words as Windows writes them; not read
  const auto size = static_cast<std::uint64_t>(arp.size);
  for (int i = 0; i < 8; ++i) bytes[8 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
  for (char c : arp.iconPath) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  bytes.append(2, '\0');
  bytes.resize(552, '\0');  // records as written by Windows carry padding after the path
  return bytes;
}

void RegistrySandbox::SetArpRecordBytes(const std::string& keyName, const std::string& bytes) {
  HKEY cache = CreateKey(HKEY_LOCAL_MACHINE, kArpCacheKeyPath);
  if (!cache) return;
  // Stored as the SlowInfoCache value of a subkey named after the entry.
  SetValueAt(cache, keyName, RegValueSpec("SlowInfoCache", bytes, REG_BINARY));
  RegCloseKey(cache);
}

namespace {
std::string TempPath() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  return base;
}
}  // namespace

TempDir::TempDir() : TempDir(TempPath()) {}

// base must end in a separator, as GetTempPathA's result does.
TempDir::TempDir(const std::string& base) {
  path_ = base + "reverezaviv-test-" + UniqueSuffix();
  CreateDirectoryA(path_.c_str(), nullptr);
}

TempDir::~TempDir() {
  std::string from = path_;
  from.push_back('\0');  // SHFileOperation takes a double-terminated list
  SHFILEOPSTRUCTA op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  // Deletes the directory with everything in it, without prompts or error dialogs.
  SHFileOperationA(&op);
}

std::string TempDir::Touch(const std::string& relative, const std::string& contents) const {
  const std::string full = File(relative);
  // Creates each folder between the directory and the file, in order: for a\b\c.txt, first a, then
  // a\b.
  for (std::size_t at = path_.size() + 1; (at = full.find('\\', at)) != std::string::npos; ++at)
    CreateDirectoryA(full.substr(0, at).c_str(), nullptr);
  FILE* f = std::fopen(full.c_str(), "wb");
  EXPECT_NE(nullptr, f) << full;
  if (f) {
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
  }
  return full;
}

// Returns the file names matching a wildcard pattern, sorted and without . and ..; empty when
// nothing matches.
std::vector<std::string> NamesIn(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

std::string SelfExePath() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

// Returns true once the system time is at least one clock increment past written, so a time read
// afterwards differs from it, and false after timeoutMs. Increment and FILETIME share
// 100-nanosecond units, and a fixed default stands in when the increment can't be read.
bool WaitPastClockIncrement(const FILETIME& written, DWORD timeoutMs) {
  DWORD adjustment = 0, increment = 0;
  BOOL disabled = FALSE;
  if (!GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || !increment) increment = 156250;
  const ULONGLONG until =
      ((static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime) + increment;
  const DWORD start = GetTickCount();
  for (;;) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    if (((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime) >= until) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(1);
  }
}
