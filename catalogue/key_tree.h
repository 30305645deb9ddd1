// A registry key held in memory with everything below it: its values byte for byte and its subkeys.
// The registry side reads and writes such trees (registry_key_tree_win.h); backup files encode them
// (backup/backup_format.h). Delete from list holds an entry with the exact wide hold of
// registry_hold_win.h instead, to put it back when a deletion is refused part-way. No Windows here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How deep the registry nests keys; deeper trees are refused by readers and writers alike.
constexpr int kMaxKeyTreeDepth = 512;

struct KeyTreeValue {
  std::string name;  // empty: the key's default value
  std::uint32_t type = 0;
  std::string data;  // raw bytes as the registry returns them
  bool operator==(const KeyTreeValue& o) const { return name == o.name && type == o.type && data == o.data; }
};

struct KeyTree {
  std::string name;  // relative to the parent key
  std::vector<KeyTree> subkeys;
  std::vector<KeyTreeValue> values;
  bool operator==(const KeyTree& o) const {
    return name == o.name && subkeys == o.subkeys && values == o.values;
  }
};
