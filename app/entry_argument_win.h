// An entry argument (entry_argument.h) looked up in the loaded uninstall list
// (UninstallList_RefreshItems has run).
#pragma once

#include <string>
#include <vector>

#include "app/entry_argument.h"
#include "catalogue/uninstall_list_win.h"

struct EntryLookup {
  EntryMatch match = EntryMatch::NotFound;
  UninstallItem* item = nullptr;           // Found
  std::vector<UninstallItem*> candidates;  // Ambiguous: every entry the name fits
  std::string message;                     // Ambiguous: EntryAmbiguityMessage, to go on standard error
};

EntryLookup EntryArgument_Find(const EntryArgument& entry, const std::string& argument);

// The unique label of a listed entry, "HKLM:<key name>" and so on.
std::string EntryArgument_Label(const UninstallItem* item);
