#include "catalogue/registry_win.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/text_rules.h"

namespace {

// RegDeleteKeyW works in the process's own view; the other view needs RegDeleteKeyExW, which exists
// wherever there is WOW64. Looked up once.
LONG WINAPI DeleteKeyInView(HKEY parent, LPCWSTR name, REGSAM view, DWORD reserved) {
  if (!view) return RegDeleteKeyW(parent, name);
  using RegDeleteKeyExWFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
  static const auto deleteKeyEx = reinterpret_cast<RegDeleteKeyExWFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegDeleteKeyExW")));
  if (!deleteKeyEx) return ERROR_CALL_NOT_IMPLEMENTED;
  return deleteKeyEx(parent, name, view, reserved);
}

// The kernel's flags of a key (KEY_FLAGS_INFORMATION), which Windows gives from Vista on; the
// registry functions never say whether a key is volatile. Nothing is written to ask.
LONG WINAPI QueryVolatile(HKEY key, BOOL* isVolatile) {
  using NtQueryKeyFn = LONG(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
  static const auto queryKey = reinterpret_cast<NtQueryKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryKey")));
  constexpr int kKeyFlagsInformation = 5;
  constexpr ULONG kKeyFlagVolatile = 0x1;
  struct {
    ULONG wow64Flags;
    ULONG keyFlags;
    ULONG controlFlags;
  } flags = {};
  ULONG size = 0;
  if (!queryKey || queryKey(key, kKeyFlagsInformation, &flags, sizeof flags, &size) < 0)
    return ERROR_NOT_SUPPORTED;
  *isVolatile = (flags.keyFlags & kKeyFlagVolatile) ? TRUE : FALSE;
  return ERROR_SUCCESS;
}

// Tries at reading a value whose 8-bit size turned out larger than announced.
constexpr int kMaxSizeRetries = 4;

// Reads the value's data into a new buffer one byte larger than its size, so text stored without
// its NUL still ends in one. The registry stores text in UTF-16 and announces sizes from it; the 8-bit
// text of a UTF-8 process can be larger, so a buffer found too small is grown. Null on failure.
char* ReadTerminated(HKEY key, const char* valueName, DWORD size) {
  for (int attempt = 0; attempt < kMaxSizeRetries; ++attempt) {
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (!text) return nullptr;
    DWORD read = size;
    const LONG status =
        RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &read);
    if (status == ERROR_SUCCESS) {
      text[read <= size ? read : size] = '\0';
      return text;
    }
    std::free(text);
    if (status != ERROR_MORE_DATA || size > 0x3fffffff) return nullptr;
    size = read > size ? read : size * 2;
  }
  return nullptr;
}

// The platform's expansion takes texts of at most 32 K characters, in and out; handed a longer one it
// fails or, on some versions, crashes. A text past that size (or whose expansion would be) is kept as
// stored: a long value must never stop the program from starting.
constexpr std::size_t kMaxExpansionChars = 32767;

char* Expand(char* raw, FileView view) {
  // Without a reference there is nothing to expand.
  if (!std::strchr(raw, '%') || std::strlen(raw) >= kMaxExpansionChars) return raw;
  const std::string references = FileView_References(raw, view);
  const DWORD needed = ExpandEnvironmentStringsA(references.c_str(), nullptr, 0);
  if (needed == 0) {
    std::free(raw);
    return nullptr;
  }
  if (needed > kMaxExpansionChars) return raw;
  char* expanded = static_cast<char*>(std::malloc(needed));
  if (!expanded) {
    std::free(raw);
    return nullptr;
  }
  const DWORD written = ExpandEnvironmentStringsA(references.c_str(), expanded, needed);
  std::free(raw);
  if (written == 0 || written > needed) {
    std::free(expanded);
    return nullptr;
  }
  return expanded;
}

}  // namespace

const RegistryApi kRegistryPlatform = {RegOpenKeyExW,   RegCreateKeyExW, RegSetValueExW,
                                       RegDeleteValueW, DeleteKeyInView, QueryVolatile};
RegistryApi registryApi = kRegistryPlatform;

char* REG_DupValue(HKEY key, const char* valueName, FileView view) {
  // Most texts are short: one read into a local buffer answers type, size and data at once, which
  // halves the registry round trips of a catalogue load. Longer values take the size query first.
  char local[2048];
  DWORD type = 0;
  DWORD size = sizeof local - 1;
  char* text = nullptr;
  const LONG status = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(local), &size);
  if (status == ERROR_SUCCESS) {
    if (size == 0 || (type != REG_SZ && type != REG_EXPAND_SZ)) return nullptr;
    text = static_cast<char*>(std::malloc(size + 1));
    if (!text) return nullptr;
    std::memcpy(text, local, size);
    text[size] = '\0';
  } else if (status == ERROR_MORE_DATA) {
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
      return nullptr;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return nullptr;
    text = ReadTerminated(key, valueName, size);
  } else {
    return nullptr;
  }
  if (text && type == REG_EXPAND_SZ) text = Expand(text, view);
  if (text && !STR_HasVisibleCharsA(text)) {
    std::free(text);
    return nullptr;
  }
  return text;
}

bool REG_QueryTextInto(HKEY key, const char* valueName, char* buffer, DWORD capacity) {
  if (capacity == 0) return false;
  // One byte is kept back for a terminator the stored data may lack.
  DWORD size = capacity - 1;
  if (RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS) {
    buffer[0] = '\0';
    return false;
  }
  buffer[size < capacity ? size : capacity - 1] = '\0';
  return true;
}

bool REG_GetLastWriteTime(HKEY key, FILETIME* time) {
  return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, time) == ERROR_SUCCESS;
}

bool REG_IsLink(HKEY parent, const char* name, REGSAM view) {
  RegKey key;
  DWORD type = REG_NONE;
  return RegOpenKeyExA(parent, name, REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE | view, key.receive()) ==
             ERROR_SUCCESS &&
         RegQueryValueExA(key, "SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
         type == REG_LINK;
}

bool REG_IsLink(HKEY parent, const wchar_t* name, REGSAM view) {
  RegKey key;
  DWORD type = REG_NONE;
  return RegOpenKeyExW(parent, name, REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE | view, key.receive()) ==
             ERROR_SUCCESS &&
         RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
         type == REG_LINK;
}
