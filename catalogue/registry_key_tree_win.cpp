#include "catalogue/registry_key_tree_win.h"

#include "catalogue/registry_win.h"

#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// Room for a name when the registry hands back one longer than it announced (multi-byte code pages
// count characters there, not bytes); beyond this the enumeration is given up.
constexpr DWORD kNameBufferLimit = 1 << 16;
// Retries of one enumeration index whose name or data outgrew the buffers meanwhile.
constexpr int kMaxEnumRetries = 16;

// Reads the key name below parent with every value and subkey into key. Any part that cannot be
// read fails the whole read: a backup never quietly lacks part of the entry. A registry link in the
// tree fails it too: what it points to is no part of the key.
bool ReadKeyTree(HKEY parent, const std::string& name, KeyTree* key, int depth, REGSAM view) {
  if (depth > kMaxKeyTreeDepth || REG_IsLink(parent, name.c_str(), view)) return false;
  RegKey opened;
  if (RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ | view, opened.receive()) != ERROR_SUCCESS)
    return false;
  DWORD longestSubkey = 0, longestValueName = 0, longestData = 0;
  if (RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, nullptr, &longestSubkey, nullptr, nullptr,
                       &longestValueName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  key->name = name;

  // Enumeration runs until the registry says there is no more, so the counts written are those of
  // the records gathered.
  std::vector<char> nameBuffer(longestSubkey + 1 > MAX_PATH ? longestSubkey + 1 : MAX_PATH);
  for (DWORD index = 0, retries = 0;;) {
    DWORD length = static_cast<DWORD>(nameBuffer.size());
    const LONG status =
        RegEnumKeyExA(opened, index, nameBuffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_MORE_DATA && nameBuffer.size() < kNameBufferLimit && ++retries < kMaxEnumRetries) {
      nameBuffer.resize(nameBuffer.size() * 2);
      continue;
    }
    if (status != ERROR_SUCCESS) return false;
    key->subkeys.emplace_back();
    if (!ReadKeyTree(opened, std::string(nameBuffer.data(), length), &key->subkeys.back(), depth + 1, view))
      return false;
    ++index;
    retries = 0;
  }

  nameBuffer.resize(longestValueName + 1 > MAX_PATH ? longestValueName + 1 : MAX_PATH);
  // Never empty: a null data pointer would ask for the size alone.
  std::vector<BYTE> data(longestData > 0 ? longestData : 1);
  for (DWORD index = 0, retries = 0;;) {
    DWORD nameLength = static_cast<DWORD>(nameBuffer.size());
    DWORD dataLength = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG status = RegEnumValueA(opened, index, nameBuffer.data(), &nameLength, nullptr, &type,
                                      data.data(), &dataLength);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_MORE_DATA && ++retries < kMaxEnumRetries) {
      // The data size comes back when the data was too long; a name too long leaves it as it was.
      if (dataLength > data.size()) {
        data.resize(dataLength);
        continue;
      }
      if (nameBuffer.size() < kNameBufferLimit) {
        nameBuffer.resize(nameBuffer.size() * 2);
        continue;
      }
    }
    if (status != ERROR_SUCCESS) return false;
    KeyTreeValue value;
    value.name.assign(nameBuffer.data(), nameLength);
    value.type = type;
    value.data.assign(reinterpret_cast<const char*>(data.data()), dataLength);
    key->values.push_back(std::move(value));
    ++index;
    retries = 0;
  }
  return true;
}

// Writes key below parent: created, or opened and merged into when it exists.
bool WriteKeyTree(HKEY parent, const KeyTree& key, REGSAM view) {
  RegKey created;
  if (RegCreateKeyExA(parent, key.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | view,
                      nullptr, created.receive(), nullptr) != ERROR_SUCCESS)
    return false;
  for (const KeyTree& subkey : key.subkeys)
    if (!WriteKeyTree(created, subkey, view)) return false;
  for (const KeyTreeValue& value : key.values) {
    if (RegSetValueExA(created, value.name.c_str(), 0, value.type,
                       reinterpret_cast<const BYTE*>(value.data.data()),
                       static_cast<DWORD>(value.data.size())) != ERROR_SUCCESS)
      return false;
  }
  return true;
}

}  // namespace

bool RegKeyTree_Read(HKEY parent, const char* name, KeyTree* key, REGSAM view) {
  // An empty name would open the parent itself; a path is not one key's name.
  if (!name || !name[0] || std::strchr(name, '\\')) return false;
  try {
    KeyTree tree;
    if (!ReadKeyTree(parent, name, &tree, 1, view)) return false;
    *key = std::move(tree);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool RegKeyTree_Write(HKEY parent, const KeyTree& key, REGSAM view) {
  try {
    return WriteKeyTree(parent, key, view);
  } catch (const std::exception&) {
    return false;
  }
}
