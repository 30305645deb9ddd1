// A registry tree as the registry shows it, read independently of the code under test, for tests that
// compare a tree before and after an operation. Maps, because the registry promises no enumeration
// order.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <utility>

struct RegistrySnapshot {
  bool exists = false;
  std::map<std::string, RegistrySnapshot> keys;
  std::map<std::string, std::pair<DWORD, std::string>> values;  // type and data, byte for byte
  bool operator==(const RegistrySnapshot& o) const {
    return exists == o.exists && keys == o.keys && values == o.values;
  }
  bool operator!=(const RegistrySnapshot& o) const { return !(*this == o); }
};

// The key at path below parent with everything below it (exists = false when it can't be opened).
RegistrySnapshot TakeRegistrySnapshot(HKEY parent, const std::string& path);
