/*
 * Copies the spooler's printer keys from the real registry into the sandbox's scratch keys. While
 * copying, it lifts the sandbox's redirection of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER so both
 * names reach the real roots. It then points the redirection back at the same scratch keys.
 */
#include "tests/support/printers_in_sandbox_win.h"

#include <windows.h>
#include <shlwapi.h>

#include <string>

namespace {

const char* const kMachineKeys[] = {
    "System\\CurrentControlSet\\Control\\Print",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Print",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports",
    // The default printer is read as win.ini's [windows] device, which this maps to the user's key.
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping",
};
const char* const kUserKeys[] = {
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\PrinterPorts",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
    "Printers",
};

// Each listed path that exists under realRoot is created under scratchRoot, and SHCopyKeyA fills
// it with its values and subkeys; missing paths are skipped.
void CopyKeys(HKEY realRoot, HKEY scratchRoot, const char* const* paths, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    HKEY real = nullptr;
    if (RegOpenKeyExA(realRoot, paths[i], 0, KEY_READ, &real) != ERROR_SUCCESS) continue;
    HKEY copy = nullptr;
    if (RegCreateKeyExA(scratchRoot, paths[i], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &copy, nullptr) ==
        ERROR_SUCCESS) {
      SHCopyKeyA(real, nullptr, copy, 0);
      RegCloseKey(copy);
    }
    RegCloseKey(real);
  }
}

}  // namespace

bool CopyPrintersIntoSandbox(const RegistrySandbox& sandbox) {
  // The scratch roots are keys of the real HKEY_CURRENT_USER; their path comes from the sandbox.
  const std::string entryPath = sandbox.EntryPathForChildren("x");
  const std::string scratch = entryPath.substr(0, entryPath.find("\\HKLM\\"));
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  HKEY scratchMachine = nullptr, scratchUser = nullptr;
  // Opened through the real HKEY_CURRENT_USER, now that the override is lifted.
  RegOpenKeyExA(HKEY_CURRENT_USER, (scratch + "\\HKLM").c_str(), 0, KEY_ALL_ACCESS, &scratchMachine);
  RegOpenKeyExA(HKEY_CURRENT_USER, (scratch + "\\HKCU").c_str(), 0, KEY_ALL_ACCESS, &scratchUser);
  bool anyPrinter = false;
  HKEY printers = nullptr;
  // Printers count as present when this key has at least one subkey; the keys are copied even when
  // it has none.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Print\\Printers", 0, KEY_READ,
                    &printers) == ERROR_SUCCESS) {
    DWORD subkeys = 0;
    RegQueryInfoKeyA(printers, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr);
    anyPrinter = subkeys > 0;
    RegCloseKey(printers);
  }
  if (scratchMachine)
    CopyKeys(HKEY_LOCAL_MACHINE, scratchMachine, kMachineKeys, sizeof kMachineKeys / sizeof *kMachineKeys);
  if (scratchUser) CopyKeys(HKEY_CURRENT_USER, scratchUser, kUserKeys, sizeof kUserKeys / sizeof *kUserKeys);
  // Back to the sandbox (the override keeps a handle of its own).
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, scratchMachine);
  RegOverridePredefKey(HKEY_CURRENT_USER, scratchUser);
  if (scratchMachine) RegCloseKey(scratchMachine);
  if (scratchUser) RegCloseKey(scratchUser);
  // True only when there is a printer and both scratch keys opened.
  return anyPrinter && scratchMachine && scratchUser;
}
