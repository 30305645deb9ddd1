/*
 * Writes one registry value in place for leftover sets: the type and data it had before the
 * install on removal, or its saved copy on restore. Each write first opens the value's key through
 * ValueKey, which has LeftoverReg_LinkOnTheWay check the path, opens the key as itself and refuses
 * it if it is a registry link. On a restore, LeftoverValue_WriteSaved reads the value back and
 * compares it with the manifest line before overwriting it.
 */
#include "backup/leftover_value_win.h"

#include <vector>

#include "backup/leftover_registry_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"

namespace {

// The value's key, open to read and write its values, when no key on the way to it (itself included)
// is a registry link. The key is opened as itself: a link put there after the check is written into,
// never followed, and is caught by the check that follows the open.
class ValueKey {
 public:
  // The path is checked before the open, and SymbolicLinkValue is queried after it, so a link made
  // in between is still caught. Any failure sets *why.
  bool Open(const LeftoverManifestEntry& entry, std::string* why) {
    *why = LeftoverReg_LinkOnTheWay(LeftoverValue_AsValue(entry));
    if (!why->empty()) return false;
    std::wstring path;
    if (!Text_ToWide(entry.path, CP_ACP, &path) || !Text_ToWide(entry.valueName, CP_ACP, &name_)) {
      *why = "its name could not be read";
      return false;
    }
    const RegRoot root = UninstallSource_RegRoot(entry.root);
    // A root that UninstallSource_RegRoot cannot map opens no key and is reported as "its key is
    // gone".
    const LONG status = root.key
                            ? registryApi.openKey(root.key, path.c_str(), REG_OPTION_OPEN_LINK,
                                                  KEY_QUERY_VALUE | KEY_SET_VALUE | root.view, key_.receive())
                            : ERROR_FILE_NOT_FOUND;
    if (status != ERROR_SUCCESS) {
      key_.reset();
      *why = status == ERROR_FILE_NOT_FOUND ? "its key is gone" : "its key could not be opened";
      return false;
    }
    DWORD type = REG_NONE;
    if (RegQueryValueExW(key_, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
        type == REG_LINK) {
      const char* root = UninstallSource_Label(entry.root);
      *why = std::string(root ? root : "") + "\\" + entry.path + " is a registry link";
      return false;
    }
    return true;
  }
  // The value's type and data now; false when it is not there.
  bool Query(DWORD* type, std::string* data) const {
    // The size is asked for first and the data read second. If the value grew in between, the read
    // returns ERROR_MORE_DATA and the loop starts over, giving up after 8 tries. A zero-size value
    // still gets a one-byte buffer, and read stays 0, so the data comes back empty.
    for (int attempt = 0; attempt < 8; ++attempt) {
      DWORD size = 0;
      if (RegQueryValueExW(key_, name_.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
      std::vector<BYTE> bytes(size > 0 ? size : 1);
      DWORD read = size;
      const LONG status = RegQueryValueExW(key_, name_.c_str(), nullptr, type, bytes.data(), &read);
      if (status == ERROR_MORE_DATA) continue;  // grew meanwhile
      if (status != ERROR_SUCCESS) return false;
      data->assign(reinterpret_cast<const char*>(bytes.data()), read);
      return true;
    }
    return false;
  }
  bool Set(const std::wstring& name, DWORD type, const BYTE* data, std::size_t size, std::string* why) const {
    if (registryApi.setValue(key_, name.c_str(), 0, type, data, static_cast<DWORD>(size)) == ERROR_SUCCESS)
      return true;
    *why = "it could not be written";
    return false;
  }
  const std::wstring& name() const { return name_; }

 private:
  RegKey key_;
  std::wstring name_;
};

}  // namespace

LeftoverManifestEntry LeftoverValue_AsValue(const LeftoverManifestEntry& entry) {
  LeftoverManifestEntry value = entry;
  value.kind = LeftoverKind::kValue;
  value.oldType = 0;
  value.oldData.clear();
  return value;
}

bool LeftoverValue_WriteOld(const LeftoverManifestEntry& entry, std::string* why) {
  ValueKey key;
  return key.Open(entry, why) &&
         key.Set(key.name(), entry.oldType, reinterpret_cast<const BYTE*>(entry.oldData.data()),
                 entry.oldData.size(), why);
}

bool LeftoverValue_WriteSaved(const LeftoverManifestEntry& entry, const HeldKey& tree, bool onlyOverOld,
                              bool* skipped, std::string* why) {
  *skipped = false;
  // A saved value item holds exactly one value and no subkeys; anything else is refused before the
  // key is opened.
  if (tree.values.size() != 1 || !tree.subkeys.empty()) {
    *why = "its saved copy is damaged";
    return false;
  }
  ValueKey key;
  if (!key.Open(entry, why)) return false;
  if (onlyOverOld) {
    DWORD type = REG_NONE;
    std::string data;
    // A missing value, or one whose type or any byte differs from the manifest's old type and
    // data, sets *skipped and is left as it is.
    if (!key.Query(&type, &data) || type != entry.oldType || data != entry.oldData) {
      *skipped = true;
      *why = "it was changed since it was put back";
      return false;
    }
  }
  const HeldValue& value = tree.values[0];
  return key.Set(value.name, value.type, value.data.data(), value.data.size(), why);
}
