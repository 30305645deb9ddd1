#include "app/test_registry_hook_win.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "catalogue/text_rules.h"

namespace {

constexpr char kScratchRoot[] = "Software\\ReverezavivTests\\";

// Opens an existing subkey of the scratch tree; the tree is the test's, it is never created here.
HKEY OpenScratchKey(const std::string& path) {
  HKEY key = nullptr;
  return RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS ? key
                                                                                                  : nullptr;
}

}  // namespace

TestRegistryHook TestRegistryHook_Apply() {
  char path[1024];
  SetLastError(ERROR_SUCCESS);
  const DWORD length = GetEnvironmentVariableA(kTestRegistryVariable, path, sizeof path);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return TestRegistryHook::NotAsked;
  if (length == 0 || length >= sizeof path) return TestRegistryHook::Refused;
  const std::size_t rootLength = std::strlen(kScratchRoot);
  const std::string scratch(path, length);
  if (scratch.size() <= rootLength || !STR_HasVisibleCharsA(scratch.c_str() + rootLength))
    return TestRegistryHook::Refused;
  if (STR_CompareNoCaseA(scratch.substr(0, rootLength).c_str(), kScratchRoot) != 0)
    return TestRegistryHook::Refused;
  // Both handles are opened before either remapping, and stay open for the life of the process.
  HKEY localMachine = OpenScratchKey(scratch + "\\HKLM");
  HKEY currentUser = OpenScratchKey(scratch + "\\HKCU");
  if (!localMachine || !currentUser ||
      RegOverridePredefKey(HKEY_LOCAL_MACHINE, localMachine) != ERROR_SUCCESS ||
      RegOverridePredefKey(HKEY_CURRENT_USER, currentUser) != ERROR_SUCCESS) {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    if (localMachine) RegCloseKey(localMachine);
    if (currentUser) RegCloseKey(currentUser);
    return TestRegistryHook::Refused;
  }
  return TestRegistryHook::Remapped;
}
