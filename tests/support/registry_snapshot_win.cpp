/*
 * Reads a registry key and everything below it into a RegistrySnapshot by recursion. Each subkey
 * is opened relative to its parent's handle and read in turn, then the key's own values are stored
 * as type and raw bytes. A key that can't be opened yields exists false with empty maps, which
 * also ends that branch.
 */
#include "tests/support/registry_snapshot_win.h"

#include <vector>

RegistrySnapshot TakeRegistrySnapshot(HKEY parent, const std::string& path) {
  RegistrySnapshot snap;
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return snap;
  snap.exists = true;
  DWORD longestName = 0, longestValueName = 0, longestData = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &longestName, nullptr, nullptr, &longestValueName,
                   &longestData, nullptr, nullptr);
  // Twice the announced lengths: multi-byte code pages count characters there, not bytes.
  std::vector<char> name(2 * (longestName > longestValueName ? longestName : longestValueName) + 2);
  std::vector<BYTE> data(longestData + 1);
  // On ERROR_MORE_DATA the buffer doubles and the same index is retried, since i advances only on
  // success. Any other status, such as ERROR_NO_MORE_ITEMS, ends the loop, and the 1 MiB cap stops
  // endless doubling.
  for (DWORD i = 0; name.size() < (1u << 20);) {
    DWORD length = static_cast<DWORD>(name.size());
    const LONG status = RegEnumKeyExA(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) {
      name.resize(name.size() * 2);
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    const std::string child(name.data(), length);
    snap.keys[child] = TakeRegistrySnapshot(key, child);
    ++i;
  }
  // Name and data grow together because the error doesn't say which was short. The data buffer
  // stops growing at 64 MiB.
  for (DWORD i = 0; name.size() < (1u << 20) && data.size() < (1u << 26);) {
    DWORD length = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = 0;
    const LONG status = RegEnumValueA(key, i, name.data(), &length, nullptr, &type, data.data(), &size);
    if (status == ERROR_MORE_DATA) {
      name.resize(name.size() * 2);
      data.resize(data.size() * 2);
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    // size is the byte count the call wrote, so text values keep their stored terminators.
    snap.values[std::string(name.data(), length)] = {type,
                                                     std::string(reinterpret_cast<char*>(data.data()), size)};
    ++i;
  }
  RegCloseKey(key);
  return snap;
}
