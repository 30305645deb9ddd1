// A hold on a key tree while it is deleted, so that a deletion refused part-way can be undone: the
// tree is read whole into memory first (every value's raw bytes and every name through the wide
// registry calls, so that text the code page cannot carry comes back exactly), every key is checked
// to be deletable before the first delete, the deletion marks what it removed, and the undo puts back
// only that. Used by delete-from-list (workflows/dfl_registry_win), which the uninstall wizard shares.
// Backup files keep their own 8-bit key tree (backup/backup_file_win): this one never leaves memory.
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

struct HeldKey {
  std::wstring name;
  std::vector<HeldValue> values;
  std::vector<HeldKey> subkeys;
  bool deleted = false;  // this deletion removed the key itself
};

// The registry calls a deletion and its undo make. Windows refuses them for want of rights; tests
// replace them to produce the refusals a test machine never gives. deleteKey works in the process's
// own view; other views go to RegDeleteKeyExW.
struct RegHoldApi {
  LONG(WINAPI* openKey)(HKEY parent, LPCWSTR name, DWORD options, REGSAM access, PHKEY result);
  LONG(WINAPI* deleteKey)(HKEY parent, LPCWSTR name);
  LONG(WINAPI* deleteValue)(HKEY key, LPCWSTR name);
  LONG(WINAPI* createKey)
  (HKEY parent, LPCWSTR name, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
   LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
  LONG(WINAPI* setValue)(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
};
extern RegHoldApi regHoldApi;
extern const RegHoldApi kRegHoldPlatform;  // the real calls, for tests to put back

// Reads the key `name` below `parent` with everything below it. ERROR_SUCCESS, ERROR_FILE_NOT_FOUND
// when the key does not exist, or the status of the first read that failed.
LONG RegHold_Read(HKEY parent, const std::wstring& name, REGSAM view, HeldKey* key);

// Opens every key of the held tree for deletion, value writes and subkey creation (what its undo
// would need). Empty when all open; else the path (below parent) of the first key that refuses.
std::wstring RegHold_FindUndeletable(HKEY parent, const HeldKey& key, REGSAM view);

// Deletes the held tree, children first, marking each key and value it removed. Something already
// gone counts as deleted by someone else: not marked, no failure. Carries on past refusals. True when
// the key no longer exists afterwards.
bool RegHold_Delete(HKEY parent, HeldKey* key, REGSAM view);

// Whether the deletion removed anything at all.
bool RegHold_AnyDeleted(const HeldKey& key);

// Puts back what RegHold_Delete marked: each key's values first, then its subkeys (a key below a
// volatile one as volatile), carrying on past any key or value that cannot be written. Returns the
// paths (below parent; a value as "key path : value name") that could not be put back.
std::vector<std::wstring> RegHold_Restore(HKEY parent, const HeldKey& key, REGSAM view);
