// Where a leftover set may take an item from and put it back: the places the leftover rules
// (workflows/leftover_rules.h) could ever have offered it in. The set code lies below those rules and
// asks through the guard this module registers at start-up (leftover_restore_guard_win.h), so that a
// set written into a user's backups folder cannot steer a restore run with higher rights anywhere else.
//
// Files: a path in its normal form that the rules may offer at all with the machine's places (never
// the Windows folder, a system folder or anything holding one, this program's folder or its backups)
// and with every other registered program: nothing goes into another program's folder, where a file
// planted by whoever could write the set would run with that program. The set's own program (an entry
// of the set's program name) may be in the list again by then, or still: its places are its own.
// Registry: only the keys the rules take from,
// in any root: an entry of the uninstall key, an App Paths entry, a value of the Run key, and a key or
// value below a top-level key of Software that is neither one the system or every program shares nor
// this program's own settings ("Software\<name>", "Software\<publisher>\<name>", and what a trace says its
// installer made or changed deeper down: a key item could restore any of it already).
#pragma once

#include "backup/leftover_item.h"
#include "workflows/leftover_rules.h"

bool LeftoverRestoreGuard_Allows(const LeftoverItem& item, const LeftoverPlaces& places);
// The same with the facts of the machine (places and every registered entry, as
// LeftoverScan_GuardFacts gives them), leaving out the entries that bear programName.
bool LeftoverRestoreGuard_AllowsAmong(const LeftoverItem& item, LeftoverFacts facts,
                                      const std::string& programName);
