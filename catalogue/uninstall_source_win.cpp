/*
 * Opens the uninstall keys by source number. Each number maps to a root key (HKEY_CURRENT_USER for
 * the user's source, HKEY_LOCAL_MACHINE otherwise) and a view flag (KEY_WOW64_64KEY only for the
 * 64-bit machine source). The 64-bit source counts as available only when pfnIsWow64 reports
 * WOW64. Every opener checks that availability first. Two keys are judged the same by comparing
 * the kernel's names for the path as opened through each source.
 */
#include "catalogue/uninstall_source_win.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "catalogue/registry_win.h"

namespace {

// IsWow64Process is missing before Windows XP SP2, and without it there is no WOW64.
BOOL RunsUnderWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  // Looked up at run time, so the program still loads where kernel32 lacks the function.
  const auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
  BOOL wow64 = FALSE;
  // A failing call counts as no WOW64, like a missing function.
  if (!isWow64Process || !isWow64Process(GetCurrentProcess(), &wow64)) return FALSE;
  return wow64;
}

// The key's name as the kernel knows it ("\\REGISTRY\\Machine\\Software\\..."), whichever view
// opened it; empty when it cannot be asked.
std::wstring KernelName(HKEY key) {
  using NtQueryKeyFn = LONG(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
  const auto queryKey = reinterpret_cast<NtQueryKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryKey")));
  if (!queryKey) return std::wstring();
  constexpr int kKeyNameInformation = 3;
  // Starts with 512 bytes; when a call fails and reports a larger need, the buffer grows once to
  // that size and the query runs again.
  std::vector<BYTE> buffer(512);
  for (int attempt = 0; attempt < 2; ++attempt) {
    ULONG needed = 0;
    const LONG status =
        queryKey(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status >= 0) {
      ULONG length = 0;  // bytes of the name, which follows the length
      // The reply holds a ULONG byte length followed by the UTF-16 name, with no terminator.
      std::memcpy(&length, buffer.data(), sizeof length);
      // A length beyond the buffer's remaining bytes gives an empty name instead of a read past
      // the end.
      if (length > buffer.size() - sizeof length) return std::wstring();
      std::wstring name(length / sizeof(wchar_t), L'\0');
      std::memcpy(&name[0], buffer.data() + sizeof length, name.size() * sizeof(wchar_t));
      return name;
    }
    // A failure whose reported need already fits is not a size problem, so the query stops there.
    if (needed <= buffer.size()) break;
    buffer.resize(needed);
  }
  return std::wstring();
}

std::wstring KernelName(int source, const char* keyPath) {
  const RegRoot root = UninstallSource_RegRoot(source);
  RegKey key;
  // An unavailable source has a null root key and gives an empty name.
  if (!root.key ||
      RegOpenKeyExA(root.key, keyPath, 0, KEY_QUERY_VALUE | root.view, key.receive()) != ERROR_SUCCESS)
    return std::wstring();
  return KernelName(key);
}

}  // namespace

BOOL (*pfnIsWow64)() = RunsUnderWow64;

bool UninstallSource_Available(int source) {
  switch (source) {
    case kSourceMachine:
    case kSourceUser:
      return true;
    case kSourceMachine64:
      // Asked each time through the hook, so a test can swap the answer.
      return pfnIsWow64() != FALSE;
    default:
      return false;
  }
}

HKEY UninstallSource_Root(int source) {
  return source == kSourceUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

REGSAM UninstallSource_View(int source) { return source == kSourceMachine64 ? KEY_WOW64_64KEY : 0; }

RegRoot UninstallSource_RegRoot(int source) {
  RegRoot root;
  if (!UninstallSource_Available(source)) return root;
  root.key = UninstallSource_Root(source);
  root.view = UninstallSource_View(source);
  return root;
}

LONG UninstallSource_OpenKey(int source, const char* keyName, REGSAM access, HKEY* key) {
  *key = nullptr;
  if (!UninstallSource_Available(source)) return ERROR_FILE_NOT_FOUND;
  const REGSAM view = UninstallSource_View(source);
  RegKey uninstall;
  const LONG status = RegOpenKeyExA(UninstallSource_Root(source), UninstallSource_Path(source), 0,
                                    keyName ? KEY_READ | view : access | view, uninstall.receive());
  if (status != ERROR_SUCCESS || !keyName) {
    *key = uninstall.release();
    return status;
  }
  // The entry in a second step: the whole path may pass what one ANSI path takes.
  return RegOpenKeyExA(uninstall, keyName, 0, access | view, key);
}

LONG UninstallSource_CreateKey(int source, REGSAM access, HKEY* key) {
  *key = nullptr;
  if (!UninstallSource_Available(source)) return ERROR_FILE_NOT_FOUND;
  return RegCreateKeyExA(UninstallSource_Root(source), UninstallSource_Path(source), 0, nullptr, 0,
                         access | UninstallSource_View(source), nullptr, key, nullptr);
}

const char* UninstallSource_Name(int source) {
  // The machine's key maps to null, so its backups carry no name.
  return source == kSourceMachine ? nullptr : UninstallSource_Label(source);
}

int UninstallSource_FromName(const char* name) {
  if (!name) return -1;
  // Only the two named sources are tried, with exact case, so "HKLM" gives -1.
  for (int source : {kSourceMachine64, kSourceUser})
    if (std::strcmp(name, UninstallSource_Label(source)) == 0) return source;
  return -1;
}

bool UninstallSource_SameKey(int first, int second, const char* keyPath) {
  const std::wstring a = KernelName(first, keyPath);
  // An empty first name gives false; an empty second name never equals a non-empty first.
  return !a.empty() && CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1,
                                      KernelName(second, keyPath).c_str(), -1) == CSTR_EQUAL;
}
