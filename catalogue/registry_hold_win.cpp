/*
 * Captures a registry key tree into HeldKey, deletes it while recording what went, and puts the
 * deleted parts back. RegHold_Read and ReadOpenKey recurse into each other to read values and
 * subkeys. RegHold_FindUndeletable checks ahead that each held key opens with deletion rights.
 * Delete works from the bottom up and sets the `deleted` flags on the held tree, and Restore
 * recreates only what those flags mark. The same tree must therefore pass from deletion to
 * restoration.
 */
#include "catalogue/registry_hold_win.h"

#include <algorithm>

#include "catalogue/registry_win.h"

namespace {

// What a deletion needs of every key, and what putting it back would need.
constexpr REGSAM kDeletable =
    DELETE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;

// Paths are relative to the root key and used only in reports; an empty path gives the name alone.
std::wstring Below(const std::wstring& path, const std::wstring& name) {
  return path.empty() ? name : path + L"\\" + name;
}

// A default value is reported, for example, as "Root\Sub : (Default)".
std::wstring ValuePath(const std::wstring& path, const HeldValue& value) {
  return path + L" : " + (value.name.empty() ? std::wstring(L"(Default)") : value.name);
}

LONG ReadOpenKey(HKEY key, REGSAM view, HeldKey* held) {
  DWORD longestSubkey = 0, longestValueName = 0, longestData = 0;
  LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longestSubkey, nullptr, nullptr,
                                 &longestValueName, &longestData, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  // The sizes are the longest name and data seen now, in characters without terminator, plus one.
  // A value that grows after this fails the read through the status check below.
  std::vector<wchar_t> name(std::max(longestValueName, longestSubkey) + 1);
  std::vector<BYTE> data(longestData + 1);
  // Values are read by increasing index until the system reports no more.
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD size = static_cast<DWORD>(data.size());
    HeldValue value;
    status = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &value.type, data.data(), &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return status;  // changed while read (ERROR_MORE_DATA): not held whole
    value.name.assign(name.data(), nameLength);
    value.data.assign(data.begin(), data.begin() + size);
    held->values.push_back(std::move(value));
  }
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    status = RegEnumKeyExW(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return status;
    HeldKey sub;
    // A subkey that is a registry link makes RegHold_Read fail with ERROR_ACCESS_DENIED, and with
    // it this whole read.
    status = RegHold_Read(key, std::wstring(name.data(), nameLength), view, &sub);
    if (status != ERROR_SUCCESS) return status;
    held->subkeys.push_back(std::move(sub));
  }
  return ERROR_SUCCESS;
}

void Restore(HKEY parent, const HeldKey& held, REGSAM view, const std::wstring& path,
             std::vector<std::wstring>* lost) {
  // Subtrees with nothing deleted are not even opened.
  if (!RegHold_AnyDeleted(held)) return;
  RegKey key;
  LONG status;
  // A deleted key is recreated with its recorded volatility; a key that survived is only opened to
  // write back its missing values.
  if (held.deleted) {
    const DWORD options =
        held.volatility == HeldVolatility::kVolatile ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE;
    status = registryApi.createKey(parent, held.name.c_str(), 0, nullptr, options,
                                   KEY_READ | KEY_WRITE | view, nullptr, key.receive(), nullptr);
    // Where the system did not say (Wine, Windows XP), a key below a volatile one must be volatile too,
    // and creating it otherwise is refused with ERROR_CHILD_MUST_BE_VOLATILE.
    if (status == ERROR_CHILD_MUST_BE_VOLATILE)
      status = registryApi.createKey(parent, held.name.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                     KEY_READ | KEY_WRITE | view, nullptr, key.receive(), nullptr);
  } else {
    status = registryApi.openKey(parent, held.name.c_str(), 0, KEY_READ | KEY_WRITE | view, key.receive());
  }
  // With no key to put them in, its values and subkeys are not tried either.
  if (status != ERROR_SUCCESS) {
    lost->push_back(path);  // with everything below it
    return;
  }
  for (const HeldValue& value : held.values) {
    // In a recreated key every value is written; in a surviving key, only the values that were
    // deleted.
    if (!held.deleted && !value.deleted) continue;
    if (registryApi.setValue(key, value.name.c_str(), 0, value.type,
                             value.data.empty() ? nullptr : value.data.data(),
                             static_cast<DWORD>(value.data.size())) != ERROR_SUCCESS)
      lost->push_back(ValuePath(path, value));
  }
  // Subkeys follow the values, each restored below the key opened here.
  for (const HeldKey& sub : held.subkeys) Restore(key, sub, view, Below(path, sub.name), lost);
}

// Whether an open key is a registry link (opened with REG_OPTION_OPEN_LINK, it is the link itself).
bool IsLinkKey(HKEY key) {
  DWORD type = REG_NONE;
  return RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
         type == REG_LINK;
}

bool Delete(HKEY parent, HeldKey* held, REGSAM view, const std::wstring& path,
            std::vector<std::wstring>* notDeleted) {
  RegKey key;
  // Opened as a link where it has become one since it was read: then it is seen, not followed.
  LONG status = registryApi.openKey(parent, held->name.c_str(), REG_OPTION_OPEN_LINK,
                                    KEY_READ | KEY_SET_VALUE | view, key.receive());
  // A key already gone counts as done, but its `deleted` flag stays false, so Restore will not
  // recreate it.
  if (status == ERROR_FILE_NOT_FOUND) return true;
  // A key that has turned into a link is reported, and nothing below it is touched.
  if (status != ERROR_SUCCESS || IsLinkKey(key)) {
    notDeleted->push_back(path);
    return false;
  }
  // Highest first, as an enumerating deletion would; every one is tried whatever the others did.
  for (auto sub = held->subkeys.rbegin(); sub != held->subkeys.rend(); ++sub)
    Delete(key, &*sub, view, Below(path, sub->name), notDeleted);
  for (auto value = held->values.rbegin(); value != held->values.rend(); ++value) {
    status = registryApi.deleteValue(key, value->name.c_str());
    // Only a successful deletion marks the value. A value that is already gone is neither marked
    // nor reported.
    value->deleted = status == ERROR_SUCCESS;
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
      notDeleted->push_back(ValuePath(path, *value));
  }
  // The handle is released before the key is deleted through its parent.
  key.reset();
  status = registryApi.deleteKey(parent, held->name.c_str(), view, 0);
  held->deleted = status == ERROR_SUCCESS;
  // True when the key is gone, whether deleted here or already missing.
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return true;
  notDeleted->push_back(path);
  return false;
}

// Depth-first in held order, opening every key with the rights a deletion needs. It returns the
// path of the first key refused, or empty when all open. Values are not checked.
std::wstring FindUndeletable(HKEY parent, const HeldKey& held, REGSAM view, const std::wstring& path) {
  RegKey key;
  const LONG status = registryApi.openKey(parent, held.name.c_str(), 0, kDeletable | view, key.receive());
  // A missing key's held subkeys are not checked either.
  if (status == ERROR_FILE_NOT_FOUND) return std::wstring();  // gone meanwhile: nothing to delete there
  if (status != ERROR_SUCCESS) return path;
  std::wstring refused;
  for (const HeldKey& sub : held.subkeys) {
    refused = FindUndeletable(key, sub, view, Below(path, sub.name));
    if (!refused.empty()) break;
  }
  return refused;
}

}  // namespace

LONG RegHold_Read(HKEY parent, const std::wstring& name, REGSAM view, HeldKey* held) {
  *held = HeldKey();
  held->name = name;
  // What a registry link points to is no part of the key: such a key is not held, so not deleted.
  if (REG_IsLink(parent, name.c_str(), view)) return ERROR_ACCESS_DENIED;
  RegKey key;
  const LONG status = registryApi.openKey(parent, name.c_str(), 0, KEY_READ | view, key.receive());
  if (status != ERROR_SUCCESS) return status;
  BOOL isVolatile = FALSE;
  // The volatility is set only when the query succeeds. A key created non-volatile and refused is
  // retried as volatile in Restore.
  if (registryApi.isVolatile(key, &isVolatile) == ERROR_SUCCESS)
    held->volatility = isVolatile ? HeldVolatility::kVolatile : HeldVolatility::kLasting;
  return ReadOpenKey(key, view, held);
}

std::wstring RegHold_FindUndeletable(HKEY parent, const HeldKey& held, REGSAM view) {
  return FindUndeletable(parent, held, view, held.name);
}

bool RegHold_Delete(HKEY parent, HeldKey* held, REGSAM view, std::vector<std::wstring>* notDeleted) {
  // Without a caller's list, the paths are collected here and dropped.
  std::vector<std::wstring> ignored;
  return Delete(parent, held, view, held->name, notDeleted ? notDeleted : &ignored);
}

bool RegHold_AnyDeleted(const HeldKey& held) {
  if (held.deleted) return true;
  for (const HeldValue& value : held.values)
    if (value.deleted) return true;
  for (const HeldKey& sub : held.subkeys)
    if (RegHold_AnyDeleted(sub)) return true;
  return false;
}

std::vector<std::wstring> RegHold_Restore(HKEY parent, const HeldKey& held, REGSAM view) {
  std::vector<std::wstring> lost;
  Restore(parent, held, view, held.name, &lost);
  return lost;
}

// Takes a copy and marks every key and value in it deleted, so that RegHold_Restore recreates the
// whole tree.
HeldKey RegHold_MarkedWhole(HeldKey key) {
  key.deleted = true;
  for (HeldValue& value : key.values) value.deleted = true;
  for (HeldKey& subkey : key.subkeys) subkey = RegHold_MarkedWhole(std::move(subkey));
  return key;
}
