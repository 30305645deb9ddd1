/*
 * Builds the platform-free candidate list from the sorted uninstall list, resolves the argument
 * against it, and maps the resulting indexes back to list items. The candidates and items vectors
 * are filled in step, so index i names the same entry in both.
 */
#include "app/entry_argument_win.h"

#include "catalogue/uninstall_source_win.h"

EntryLookup EntryArgument_Find(const EntryArgument& entry, const std::string& argument) {
  std::vector<EntryCandidate> candidates;
  std::vector<UninstallItem*> items;
  candidates.reserve(static_cast<std::size_t>(nNumApps));
  for (int i = 0; i < nNumApps; ++i) {
    UninstallItem* item = UninstallList_GetSortedItem(i);
    // An item without a key name becomes no candidate, which is why the items are kept in their
    // own vector rather than indexed through the sorted list.
    if (!item || !item->tcsKeyName) continue;
    candidates.push_back({item->nSource, item->tcsKeyName, item->tcsDisplayName ? item->tcsDisplayName : ""});
    items.push_back(item);
  }
  const EntryResolution resolution = ResolveEntryArgument(entry, candidates);
  EntryLookup lookup;
  lookup.match = resolution.match;
  if (resolution.match == EntryMatch::Found) lookup.item = items[resolution.indexes.front()];
  if (resolution.match == EntryMatch::Ambiguous) {
    for (std::size_t i : resolution.indexes) lookup.candidates.push_back(items[i]);
    lookup.message = EntryAmbiguityMessage(argument, candidates, resolution.indexes);
  }
  return lookup;
}

std::string EntryArgument_Label(const UninstallItem* item) {
  // An item with no key name gives just its prefix and a colon.
  return EntryKeyLabel(item->nSource, item->tcsKeyName ? item->tcsKeyName : "");
}
