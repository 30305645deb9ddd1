#include "workflows/dfl_registry_win.h"

#include <vector>

#include "catalogue/registry_key_tree_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/uninstall_source_win.h"

DflRegistryApi dflRegistry = {RegOpenKeyExA, RegDeleteKeyA, RegDeleteValueA};

namespace {

constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;

// Deletes the subkeys from the highest index down, so the indices still to visit stay valid.
void DeleteSubkeys(HKEY key, DWORD count, DWORD longest, int source) {
  std::vector<char> name(longest + 1);
  for (DWORD index = count; index-- > 0;) {
    DWORD length = longest + 1;
    if (RegEnumKeyExA(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
      DFL_DeleteRegSubkey(key, name.data(), source);
  }
}

void DeleteValues(HKEY key, DWORD count, DWORD longest) {
  std::vector<char> name(longest + 1);
  for (DWORD index = count; index-- > 0;) {
    DWORD length = longest + 1;
    if (RegEnumValueA(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
      dflRegistry.deleteValue(key, name.data());
  }
}

}  // namespace

// The deletion of a key: the injectable call in the process's own view, the view-aware one in another.
LONG DeleteKey(HKEY parent, const char* name, int source) {
  if (!UninstallSource_View(source)) return dflRegistry.deleteKey(parent, name);
  return UninstallSource_DeleteSubkey(source, parent, name);
}

int DFL_DeleteRegSubkey(HKEY parent, const char* name, int source) {
  HKEY key = nullptr;
  if (dflRegistry.openKey(parent, name, 0, kReadWrite | UninstallSource_View(source), &key) != ERROR_SUCCESS)
    return 0;
  DWORD subkeys = 0, longestSubkey = 0, values = 0, longestValue = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values,
                       &longestValue, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return 0;
  }
  if (subkeys) DeleteSubkeys(key, subkeys, longestSubkey, source);
  if (values) DeleteValues(key, values, longestValue);
  RegCloseKey(key);
  return DeleteKey(parent, name, source) == ERROR_SUCCESS;
}

int DFL_DeleteRegKey(const char* keyName, int source) {
  if (!UninstallSource_Available(source)) return 0;
  HKEY uninstall = nullptr;
  if (dflRegistry.openKey(UninstallSource_Root(source), UninstallSource_Path(source), 0,
                          kReadWrite | UninstallSource_View(source), &uninstall) != ERROR_SUCCESS)
    return 0;
  // The whole entry is held before the first delete: when any delete is refused part-way, everything
  // this deletion removed is put back, so the entry stays as it was instead of losing its name and
  // command (and with them its place in the list) while the user is told it could not be removed.
  // An entry that can't be read whole is not touched.
  const REGSAM view = UninstallSource_View(source);
  KeyTree saved;
  if (!RegKeyTree_Read(uninstall, keyName, &saved, view)) {
    RegCloseKey(uninstall);
    return 0;
  }
  const int deleted = DFL_DeleteRegSubkey(uninstall, keyName, source);
  if (!deleted) RegKeyTree_Write(uninstall, saved, view);
  RegCloseKey(uninstall);
  return deleted && DFL_IsRegkeyDeleted(keyName, source);
}

int DFL_IsRegkeyDeleted(const char* keyName, int source) {
  if (!UninstallSource_Available(source)) return 1;
  const REGSAM view = UninstallSource_View(source);
  HKEY uninstall = nullptr;
  LONG status = dflRegistry.openKey(UninstallSource_Root(source), UninstallSource_Path(source), 0,
                                    KEY_READ | view, &uninstall);
  if (status == ERROR_SUCCESS) {
    // Opened in two steps: the whole path may pass what one ANSI path takes.
    HKEY entry = nullptr;
    status = dflRegistry.openKey(uninstall, keyName, 0, KEY_READ | view, &entry);
    if (status == ERROR_SUCCESS) RegCloseKey(entry);
    RegCloseKey(uninstall);
  }
  return status == ERROR_FILE_NOT_FOUND;
}
