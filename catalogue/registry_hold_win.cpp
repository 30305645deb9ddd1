#include "catalogue/registry_hold_win.h"

#include <algorithm>

#include "catalogue/registry_win.h"

const RegHoldApi kRegHoldPlatform = {RegOpenKeyExW, RegDeleteKeyW, RegDeleteValueW, RegCreateKeyExW,
                                     RegSetValueExW};
RegHoldApi regHoldApi = kRegHoldPlatform;

namespace {

// What a deletion needs of every key, and what putting it back would need.
constexpr REGSAM kDeletable =
    DELETE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;

std::wstring Below(const std::wstring& path, const std::wstring& name) {
  return path.empty() ? name : path + L"\\" + name;
}

LONG DeleteKeyInView(HKEY parent, const std::wstring& name, REGSAM view) {
  if (!view) return regHoldApi.deleteKey(parent, name.c_str());
  // RegDeleteKeyW works in the process's own view; the other view needs RegDeleteKeyExW, which exists
  // wherever there is WOW64.
  using RegDeleteKeyExWFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
  const auto deleteKeyEx = reinterpret_cast<RegDeleteKeyExWFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegDeleteKeyExW")));
  if (!deleteKeyEx) return ERROR_CALL_NOT_IMPLEMENTED;
  return deleteKeyEx(parent, name.c_str(), view, 0);
}

LONG ReadOpenKey(HKEY key, REGSAM view, HeldKey* held) {
  DWORD longestSubkey = 0, longestValueName = 0, longestData = 0;
  LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longestSubkey, nullptr, nullptr,
                                 &longestValueName, &longestData, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  std::vector<wchar_t> name(std::max(longestValueName, longestSubkey) + 1);
  std::vector<BYTE> data(longestData + 1);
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
    status = RegHold_Read(key, std::wstring(name.data(), nameLength), view, &sub);
    if (status != ERROR_SUCCESS) return status;
    held->subkeys.push_back(std::move(sub));
  }
  return ERROR_SUCCESS;
}

void Restore(HKEY parent, const HeldKey& held, REGSAM view, const std::wstring& path,
             std::vector<std::wstring>* lost) {
  if (!RegHold_AnyDeleted(held)) return;
  HKEY key = nullptr;
  LONG status;
  if (held.deleted) {
    // Wine and Windows do not say whether a key was volatile; a key below a volatile one must be
    // volatile too, and creating it otherwise is refused with ERROR_CHILD_MUST_BE_VOLATILE.
    status = regHoldApi.createKey(parent, held.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_READ | KEY_WRITE | view, nullptr, &key, nullptr);
    if (status == ERROR_CHILD_MUST_BE_VOLATILE)
      status = regHoldApi.createKey(parent, held.name.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                    KEY_READ | KEY_WRITE | view, nullptr, &key, nullptr);
  } else {
    status = regHoldApi.openKey(parent, held.name.c_str(), 0, KEY_READ | KEY_WRITE | view, &key);
  }
  if (status != ERROR_SUCCESS) {
    lost->push_back(path);  // with everything below it
    return;
  }
  for (const HeldValue& value : held.values) {
    if (!held.deleted && !value.deleted) continue;
    if (regHoldApi.setValue(key, value.name.c_str(), 0, value.type,
                            value.data.empty() ? nullptr : value.data.data(),
                            static_cast<DWORD>(value.data.size())) != ERROR_SUCCESS)
      lost->push_back(path + L" : " + (value.name.empty() ? std::wstring(L"(Default)") : value.name));
  }
  for (const HeldKey& sub : held.subkeys) Restore(key, sub, view, Below(path, sub.name), lost);
  RegCloseKey(key);
}

std::wstring FindUndeletable(HKEY parent, const HeldKey& held, REGSAM view, const std::wstring& path) {
  HKEY key = nullptr;
  const LONG status = regHoldApi.openKey(parent, held.name.c_str(), 0, kDeletable | view, &key);
  if (status == ERROR_FILE_NOT_FOUND) return std::wstring();  // gone meanwhile: nothing to delete there
  if (status != ERROR_SUCCESS) return path;
  std::wstring refused;
  for (const HeldKey& sub : held.subkeys) {
    refused = FindUndeletable(key, sub, view, Below(path, sub.name));
    if (!refused.empty()) break;
  }
  RegCloseKey(key);
  return refused;
}

}  // namespace

LONG RegHold_Read(HKEY parent, const std::wstring& name, REGSAM view, HeldKey* held) {
  *held = HeldKey();
  held->name = name;
  // What a registry link points to is no part of the key: such a key is not held, so not deleted.
  if (REG_IsLink(parent, name.c_str(), view)) return ERROR_ACCESS_DENIED;
  HKEY key = nullptr;
  LONG status = regHoldApi.openKey(parent, name.c_str(), 0, KEY_READ | view, &key);
  if (status != ERROR_SUCCESS) return status;
  status = ReadOpenKey(key, view, held);
  RegCloseKey(key);
  return status;
}

std::wstring RegHold_FindUndeletable(HKEY parent, const HeldKey& held, REGSAM view) {
  return FindUndeletable(parent, held, view, held.name);
}

bool RegHold_Delete(HKEY parent, HeldKey* held, REGSAM view) {
  HKEY key = nullptr;
  LONG status = regHoldApi.openKey(parent, held->name.c_str(), 0, KEY_READ | KEY_SET_VALUE | view, &key);
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_SUCCESS) return false;
  // Highest first, as an enumerating deletion would; every one is tried whatever the others did.
  for (auto sub = held->subkeys.rbegin(); sub != held->subkeys.rend(); ++sub)
    RegHold_Delete(key, &*sub, view);
  for (auto value = held->values.rbegin(); value != held->values.rend(); ++value)
    value->deleted = regHoldApi.deleteValue(key, value->name.c_str()) == ERROR_SUCCESS;
  RegCloseKey(key);
  status = DeleteKeyInView(parent, held->name, view);
  held->deleted = status == ERROR_SUCCESS;
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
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
