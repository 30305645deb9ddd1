/*
 * Test helpers that read, write and delete keys under HKEY_LOCAL_MACHINE in the registry view
 * passed as view, which is ORed into every access mask.
 */
#include "tests/support/machine_views_win.h"

#include <shlwapi.h>

#include <gtest/gtest.h>

// ASSERT returns from this void function when the key can't be created; the size counts the
// terminating null.
void SetMachineText(REGSAM view, const std::string& path, const char* name, const std::string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                           KEY_SET_VALUE | view, nullptr, &key, nullptr))
      << path;
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>(text.size() + 1)))
      << path;
  RegCloseKey(key);
}

std::string MachineText(REGSAM view, const std::string& path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
    return "(none)";
  char data[1024] = "";
  // Reads one byte short of the zeroed buffer, so a value stored without a terminator still reads
  // as a terminated string.
  DWORD size = sizeof data - 1;
  const LONG status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? data : "(none)";
}

bool MachineKeyExists(REGSAM view, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

void DeleteMachineKey(REGSAM view, const std::string& path) {
  // The path is split at the last backslash: the parent is opened in the view, and SHDeleteKeyA
  // removes the child and its subtree. A path with no backslash deletes nothing.
  const std::size_t cut = path.rfind('\\');
  if (cut == std::string::npos) return;
  HKEY parent = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.substr(0, cut).c_str(), 0, KEY_ALL_ACCESS | view, &parent) !=
      ERROR_SUCCESS)
    return;
  SHDeleteKeyA(parent, path.substr(cut + 1).c_str());
  RegCloseKey(parent);
}
