#include "workflows/dfl_registry_win.h"

#include <vector>

#include "backup/backup_file_win.h"
#include "catalogue/registry_win.h"

DflRegistryApi dflRegistry = {RegOpenKeyExA, RegDeleteKeyA, RegDeleteValueA};

namespace {

constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;

// Deletes the subkeys from the highest index down, so the indices still to visit stay valid.
void DeleteSubkeys(HKEY key, DWORD count, DWORD longest) {
  std::vector<char> name(longest + 1);
  for (DWORD index = count; index-- > 0;) {
    DWORD length = longest + 1;
    if (RegEnumKeyExA(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
      DFL_DeleteRegSubkey(key, name.data());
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

int DFL_DeleteRegSubkey(HKEY parent, const char* name) {
  HKEY key = nullptr;
  if (dflRegistry.openKey(parent, name, 0, kReadWrite, &key) != ERROR_SUCCESS) return 0;
  DWORD subkeys = 0, longestSubkey = 0, values = 0, longestValue = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values,
                       &longestValue, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return 0;
  }
  if (subkeys) DeleteSubkeys(key, subkeys, longestSubkey);
  if (values) DeleteValues(key, values, longestValue);
  RegCloseKey(key);
  return dflRegistry.deleteKey(parent, name) == ERROR_SUCCESS;
}

int DFL_DeleteRegKey(const char* keyName) {
  HKEY uninstall = nullptr;
  if (dflRegistry.openKey(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, kReadWrite, &uninstall) != ERROR_SUCCESS)
    return 0;
  // The whole entry is held before the first delete: when any delete is refused part-way, everything
  // this deletion removed is put back, so the entry stays as it was instead of losing its name and
  // command (and with them its place in the list) while the user is told it could not be removed.
  // An entry that can't be read whole is not touched.
  BackupKey saved;
  if (!Backup_ReadKeyTree(uninstall, keyName, &saved)) {
    RegCloseKey(uninstall);
    return 0;
  }
  const int deleted = DFL_DeleteRegSubkey(uninstall, keyName);
  if (!deleted) Backup_WriteKeyTree(uninstall, saved);
  RegCloseKey(uninstall);
  return deleted && DFL_IsRegkeyDeleted(keyName);
}

int DFL_IsRegkeyDeleted(const char* keyName) {
  HKEY uninstall = nullptr;
  LONG status = dflRegistry.openKey(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_READ, &uninstall);
  if (status == ERROR_SUCCESS) {
    // Opened in two steps: the whole path may pass what one ANSI path takes.
    HKEY entry = nullptr;
    status = dflRegistry.openKey(uninstall, keyName, 0, KEY_READ, &entry);
    if (status == ERROR_SUCCESS) RegCloseKey(entry);
    RegCloseKey(uninstall);
  }
  return status == ERROR_FILE_NOT_FOUND;
}
