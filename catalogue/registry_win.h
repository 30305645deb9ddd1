// The registry layer as the catalogue uses it: the keys the program reads and writes, and the one
// function through which every text of an uninstall entry is read. Registry access itself is the real
// advapi32; tests redirect HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER to a scratch key.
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
  ~RegKey() {
    if (handle_) RegCloseKey(handle_);
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  HKEY* receive() { return &handle_; }
  operator HKEY() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
};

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
