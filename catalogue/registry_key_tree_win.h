// Reading a registry key with all its subkeys and values into a KeyTree, and writing one back. The
// backup files store entries read this way. Delete from list holds an entry differently, through the
// exact wide hold of registry_hold_win.h.
#pragma once

#include <windows.h>

#include "catalogue/key_tree.h"

// The whole tree of the key `name` (one key name, no '\') below parent, every value byte for byte
// and every subkey, in the registry view `view` (0: the process's own; KEY_WOW64_64KEY). False, with
// *key untouched, when any part of it can't be read: a reader never quietly lacks part of the key.
bool RegKeyTree_Read(HKEY parent, const char* name, KeyTree* key, REGSAM view = 0);
// Writes key below parent: created, or opened and merged into when it exists. False at the first
// key or value that can't be written.
bool RegKeyTree_Write(HKEY parent, const KeyTree& key, REGSAM view = 0);
