// The registry layer: the keys the program reads and writes, the one function through which every
// text of an uninstall entry is read, an open key that closes itself (RegKey), a root with its view
// (RegRoot), and the one table of the registry calls that change the registry or that Windows may
// refuse (registryApi), through which every module that writes, deletes or puts back keys calls, so
// that tests can refuse any of them. Tests also redirect HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER to a
// scratch key.
#pragma once

#include <windows.h>

#include "catalogue/native_view_win.h"
#include "catalogue/uninstall_source.h"  // kUninstallKeyPath

constexpr const char* kArpCacheKeyPath =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache";
constexpr const char* kSettingsKeyPath = "Software\\Vemo Reverezaviv\\1.0";

// An open key that is closed on every path by leaving the scope that holds it.
class RegKey {
 public:
  RegKey() = default;
  explicit RegKey(HKEY handle) : handle_(handle) {}
  ~RegKey() {
    if (handle_) RegCloseKey(handle_);
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  RegKey(RegKey&& other) noexcept : handle_(other.release()) {}
  RegKey& operator=(RegKey&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.release();
    }
    return *this;
  }
  // Closes what it holds and hands out the place for a new handle.
  HKEY* receive() {
    reset();
    return &handle_;
  }
  void reset() {
    if (handle_) RegCloseKey(handle_);
    handle_ = nullptr;
  }
  // Gives the handle up without closing it.
  HKEY release() {
    const HKEY handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  operator HKEY() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
};

// A registry root and the view every key below it is opened in: 0 for the process's own view,
// KEY_WOW64_64KEY for the machine's 64-bit view under WOW64. A null key is a root this machine does not
// have (the 64-bit view outside WOW64). The uninstall sources and leftover items name their roots by
// number (catalogue/uninstall_source.h); UninstallSource_RegRoot maps them here.
struct RegRoot {
  HKEY key = nullptr;
  REGSAM view = 0;
};

// The registry calls that change the registry or that Windows may refuse for want of rights, with
// wide names, so that text the code page cannot carry comes through exactly. Everything that creates,
// writes, deletes or puts back keys and values calls through registryApi; tests replace single calls
// to produce the refusals a test machine never gives. deleteKey deletes one key without subkeys in the
// given view (RegDeleteKeyExW's shape; the process's own view goes to RegDeleteKeyW, which exists on
// every Windows). isVolatile answers whether an open key lasts only until the restart: ERROR_SUCCESS
// with the answer, ERROR_NOT_SUPPORTED where the system does not say (Wine 8 and Windows XP).
struct RegistryApi {
  LONG(WINAPI* openKey)(HKEY parent, LPCWSTR name, DWORD options, REGSAM access, PHKEY result);
  LONG(WINAPI* createKey)
  (HKEY parent, LPCWSTR name, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
   LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
  LONG(WINAPI* setValue)(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
  LONG(WINAPI* deleteValue)(HKEY key, LPCWSTR name);
  LONG(WINAPI* deleteKey)(HKEY parent, LPCWSTR name, REGSAM view, DWORD reserved);
  LONG(WINAPI* isVolatile)(HKEY key, BOOL* isVolatile);
};
extern RegistryApi registryApi;
extern const RegistryApi kRegistryPlatform;  // the real calls, for tests to put back

// Reads a REG_SZ or REG_EXPAND_SZ value (the latter expanded) into a new text the caller releases
// with free(). Null for a missing value, another type, an empty or blank text, or any failure.
// Stored text that lacks its terminating NUL still comes back terminated. An entry of the machine's
// 64-bit view is expanded with the 64-bit values (`view`, native_view_win.h).
char* REG_DupValue(HKEY key, const char* valueName, FileView view = FileView::Process);

// Reads a value as text into a fixed buffer without asking its type or expanding it. The result is
// always terminated; false when the value is missing or does not fit in capacity bytes.
bool REG_QueryTextInto(HKEY key, const char* valueName, char* buffer, DWORD capacity);

// The last write time of an open key.
bool REG_GetLastWriteTime(HKEY key, FILETIME* time);

// Whether the subkey `name` of parent is a registry link: a key that stands for another key
// elsewhere. Every ordinary open goes through to that other key, so whatever reads, saves or deletes
// a key with everything below it refuses a link rather than reach out of the key it was given.
bool REG_IsLink(HKEY parent, const char* name, REGSAM view);
bool REG_IsLink(HKEY parent, const wchar_t* name, REGSAM view);
