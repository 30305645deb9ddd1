// A hold on a key tree while it is deleted, so that a deletion refused part-way can be undone: the
// tree is read whole into memory first (every value's raw bytes and every name through the wide
// registry calls, so that text the code page cannot carry comes back exactly), every key is checked
// to be deletable before the first delete, the deletion marks what it removed, and the undo puts back
// only that. This is the program's one deletion of a key tree: delete-from-list
// (workflows/dfl_registry_win, which the uninstall wizard shares), backup files (backup/backup_file_win)
// and leftover sets (backup/leftover_registry_win) all delete through it. Every call that changes the
// registry goes through registryApi (catalogue/registry_win.h), where tests refuse them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct HeldValue {
  std::wstring name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool deleted = false;  // this deletion removed it
};

// Whether a key lasts across a restart, as read (registryApi.isVolatile); unknown where the system
// does not say.
enum class HeldVolatility { kUnknown, kLasting, kVolatile };

struct HeldKey {
  std::wstring name;
  std::vector<HeldValue> values;
  std::vector<HeldKey> subkeys;
  HeldVolatility volatility = HeldVolatility::kUnknown;
  bool deleted = false;  // this deletion removed the key itself
};

// Reads the key `name` below `parent` with everything below it. ERROR_SUCCESS, ERROR_FILE_NOT_FOUND
// when the key does not exist, or the status of the first read that failed.
LONG RegHold_Read(HKEY parent, const std::wstring& name, REGSAM view, HeldKey* key);

// Opens every key of the held tree for deletion, value writes and subkey creation (what its undo
// would need). Empty when all open; else the path (below parent) of the first key that refuses.
std::wstring RegHold_FindUndeletable(HKEY parent, const HeldKey& key, REGSAM view);

// Deletes the held tree, children first, marking each key and value it removed; only what was read
// goes (anything added since keeps its key). Something already gone counts as deleted by someone else:
// not marked, no failure. Carries on past refusals. A key that has become a registry link since it
// was read is not deleted through: neither it nor what it points to is touched. True when the key no
// longer exists afterwards; *notDeleted (when given) gets the paths (below parent; a value as "key
// path : value name") of what it could not delete.
bool RegHold_Delete(HKEY parent, HeldKey* key, REGSAM view, std::vector<std::wstring>* notDeleted = nullptr);

// Whether the deletion removed anything at all.
bool RegHold_AnyDeleted(const HeldKey& key);

// Puts back what RegHold_Delete marked: each key's values first, then its subkeys, carrying on past
// any key or value that cannot be written. A key read as volatile comes back volatile; one whose
// volatility is unknown comes back lasting unless its parent is volatile (then it must be volatile
// too). Returns the paths (below parent; a value as "key path : value name") that could not be put back.
std::vector<std::wstring> RegHold_Restore(HKEY parent, const HeldKey& key, REGSAM view);

// A tree with every key and value marked, so that RegHold_Restore writes all of it.
HeldKey RegHold_MarkedWhole(HeldKey key);
