// Where a leftover set may take an item from and put it back: the places the leftover rules
// (workflows/leftover_rules.h) could ever have offered it in. The set code lies below those rules and
// asks through the guard this module registers at start-up (leftover_restore_guard_win.h), so that a
// set written into a user's backups folder cannot steer a restore run with higher rights anywhere else.
//
// Files: a path in its normal form that the rules may offer at all with the machine's places (never
// the Windows folder, a system folder or anything holding one, this program's folder or its backups).
// The other registered programs are not asked: the set's own program may be back in the list by then,
// and a restore never replaces anything that stands there. Registry: only the keys the rules take from,
// in any root: an entry of the uninstall key, an App Paths entry, a value of the Run key, and a
// settings key "Software\<name>" or "Software\<publisher>\<name>" below no key the system or every
// program shares.
#pragma once

#include "backup/leftover_item.h"
#include "workflows/leftover_rules.h"

bool LeftoverRestoreGuard_Allows(const LeftoverItem& item, const LeftoverPlaces& places);
