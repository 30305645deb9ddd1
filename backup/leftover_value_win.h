// Old values in leftover sets (leftover_set_win.h): a value the program's installer changed, whose
// removal writes back the type and data it had before the install. The value as it stood before the
// removal is saved in the set just as a value item is (leftover_registry_win.h: "registry\<n>.bak",
// its key holding that value alone), so a restore can put the installed value back byte for byte,
// type included. A restore does so only while the value still holds exactly what the removal wrote: a
// value changed again since is someone's newer choice, and stays (the item stays in the set).
//
// The value is overwritten in place, never deleted, and its key is neither made nor removed: a key
// that is gone refuses the item. Every key on the way, the value's own key included, is checked for a
// registry link right before each write, as for every registry item of a set. Writes go through
// registryApi (catalogue/registry_win.h), whose calls tests refuse.
#pragma once

#include <string>

#include "backup/leftover_manifest.h"
#include "catalogue/registry_hold_win.h"

// The value item an old value is saved as: the same key and value name.
LeftoverManifestEntry LeftoverValue_AsValue(const LeftoverManifestEntry& entry);

// Removal: writes the type and data of the manifest line over the value; false with *why otherwise
// (the value untouched).
bool LeftoverValue_WriteOld(const LeftoverManifestEntry& entry, std::string* why);

// Writes the saved value (tree: its key holding that value alone, as LeftoverReg_Read or
// LeftoverReg_LoadFile give it) back over the value. onlyOverOld (a restore): only while the value
// still holds the manifest line's type and data; otherwise *skipped, with *why saying so.
bool LeftoverValue_WriteSaved(const LeftoverManifestEntry& entry, const HeldKey& tree, bool onlyOverOld,
                              bool* skipped, std::string* why);
