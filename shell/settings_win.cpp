// The program's settings: REG_DWORD values in its key below HKEY_CURRENT_USER. Unreadable settings
// fall back to their defaults and unwritable ones are lost, both without a message.
#include "catalogue/registry_win.h"
#include "shell/settings_win.h"

int ReadSettingInt(const char* name, int defaultValue) {
  RegKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, key.receive()) != ERROR_SUCCESS)
    return defaultValue;
  DWORD value = 0;
  DWORD size = sizeof value;
  // The stored type is not checked: any value of exactly 4 bytes or fewer reads as an integer.
  const LONG status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  if (status != ERROR_SUCCESS) return defaultValue;
  return static_cast<int>(value);
}

int WriteSettingInt(const char* name, int value) {
  RegKey key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, key.receive(),
                      nullptr) != ERROR_SUCCESS)
    return 0;
  const DWORD data = static_cast<DWORD>(value);
  const LONG status =
      RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  return status == ERROR_SUCCESS;
}
