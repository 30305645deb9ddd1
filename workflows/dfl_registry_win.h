// Deleting an uninstall entry's whole key tree, and telling whether an entry is gone. Used by the
// delete-from-list command and by the uninstall wizard. The tree is held in memory while it is
// deleted (catalogue/registry_hold_win.h), so that a deletion refused part-way is undone. Every
// registry call that may be refused goes through registryApi (catalogue/registry_win.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "catalogue/registry_hold_win.h"

enum class DflOutcome {
  kDeleted,      // this call deleted the entry
  kAlreadyGone,  // the entry was gone before this call removed anything (its uninstaller took it)
  kNotDeleted,   // nothing was deleted: the entry could not be read whole, or a key of it not deleted
  kPutBack,      // a delete was refused part-way; everything deleted was put back
  kPartlyLost,   // a delete was refused part-way, and some of what was deleted could not be put back
};

struct DflResult {
  DflOutcome outcome = DflOutcome::kNotDeleted;
  std::string refusedKey;               // kNotDeleted: the key (path below the uninstall key) that refused
  std::vector<std::string> notPutBack;  // kPartlyLost: keys ("a\b") and values ("a\b : name") lost
};

// Entries are addressed by key name and source (the uninstall key they live in, uninstall_source_win.h).
// Checks every key of the entry for deletion before deleting anything; a deletion that fails part-way
// puts back what it removed, carrying on past what cannot be put back.
DflResult DFL_DeleteEntry(const char* keyName, int source = 0);
// The same in two steps, so that a backup is made from the very hold that is deleted: the entry read
// whole (ERROR_SUCCESS; ERROR_FILE_NOT_FOUND when it is gone; else the failure), then deleted as held.
LONG DFL_HoldEntry(const char* keyName, int source, HeldKey* held);
DflResult DFL_DeleteHeld(const char* keyName, int source, LONG holdStatus, HeldKey* held);
// True only when this call deleted the entry's tree and the entry is gone afterwards.
int DFL_DeleteRegKey(const char* keyName, int source = 0);
// True when the entry's key does not exist. A key that exists but cannot be opened (no rights) is
// not deleted.
int DFL_IsRegkeyDeleted(const char* keyName, int source = 0);
