// Deleting an uninstall entry's whole key tree, and telling whether an entry is gone. Used by the
// delete-from-list command and by the uninstall wizard.
#pragma once

#include <windows.h>

// The registry calls that can be refused. Windows refuses them for want of rights; tests replace
// them to produce the refusals a test machine never gives.
struct DflRegistryApi {
  LONG(WINAPI* openKey)(HKEY parent, LPCSTR name, DWORD options, REGSAM access, PHKEY result);
  LONG(WINAPI* deleteKey)(HKEY parent, LPCSTR name);
  LONG(WINAPI* deleteValue)(HKEY key, LPCSTR name);
};
extern DflRegistryApi dflRegistry;

// Entries are addressed by key name and source (the uninstall key they live in, uninstall_source_win.h).
// True only when the entry's tree was deleted and the entry is gone afterwards. A deletion refused
// part-way puts back what it removed: the entry is then as it was, value for value.
int DFL_DeleteRegKey(const char* keyName, int source = 0);
// Deletes one key with everything below it, children first, in the source's registry view; true
// when the key itself was deleted.
int DFL_DeleteRegSubkey(HKEY parent, const char* name, int source = 0);
// True when the entry's key does not exist. A key that exists but cannot be opened (no rights) is
// not deleted.
int DFL_IsRegkeyDeleted(const char* keyName, int source = 0);
