// Opening the uninstall keys of catalogue/uninstall_source.h (their numbering, names and paths).
#pragma once

#include <windows.h>

#include "catalogue/registry_win.h"
#include "catalogue/uninstall_source.h"

// Whether the source exists on this machine: the 64-bit view only for a process under WOW64.
bool UninstallSource_Available(int source);
// The registry root a source (or a leftover item's root, numbered alike) lies in, with its view; a
// null key for a source this machine does not have. What opens keys below a numbered root asks here.
RegRoot UninstallSource_RegRoot(int source);
// Its parts: the root key, and the view flag to add to every access right of a key of the source (0
// for the process's own view).
HKEY UninstallSource_Root(int source);
REGSAM UninstallSource_View(int source);

// Opens the source's uninstall key (keyName null) or one entry below it, with `access` and the
// source's view. Returns the registry status; a source that is not available gives
// ERROR_FILE_NOT_FOUND.
LONG UninstallSource_OpenKey(int source, const char* keyName, REGSAM access, HKEY* key);
// Creates (or opens) the source's uninstall key with `access` and the source's view.
LONG UninstallSource_CreateKey(int source, REGSAM access, HKEY* key);

// Whether a key path names one and the same key in both sources' views. Windows shares a few keys
// below HKLM\Software between its 32- and 64-bit views (App Paths among them): found through both
// views, such a key is still one key. False when either cannot be opened.
bool UninstallSource_SameKey(int first, int second, const char* keyPath);

// The names that a backup file uses for a source other than the machine's key (UninstallSource_Label:
// "HKLM64", "HKCU"); null for kSourceMachine, whose backups carry no name. UninstallSource_FromName
// gives -1 for a name it does not know (exact, and never "HKLM").
const char* UninstallSource_Name(int source);
int UninstallSource_FromName(const char* name);

// Test hook: answers UninstallSource_Available's question "does this process run under WOW64".
extern BOOL (*pfnIsWow64)();
