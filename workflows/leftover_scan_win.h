// Looking for one program's leftovers on this machine: the Windows side of leftover_rules.h. It
// learns the system's folders (known folders, wherever they are redirected), reads every other
// entry of the uninstall keys (listed or not), walks the Start menus and desktops (resolving
// shortcuts, never entering a junction or symbolic link), probes the few registry keys the rules
// name, and hands it all to Leftover_Decide. It looks nowhere else: never the whole disk.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "workflows/leftover_rules.h"

// What the entry says about its program: taken before its uninstaller runs, since the uninstaller
// removes the entry.
LeftoverProgram LeftoverScan_Capture(const UninstallItem& item);

// Reports the place being searched; returning false cancels the search.
using LeftoverProgress = std::function<bool(const std::string& place)>;

// The program's leftovers; false when the search was cancelled (items then hold nothing).
// *stillInstalled (when given) says whether the program is still installed: its entry still listed,
// its uninstaller there and the entry not suspicious. Its items then all start unchecked.
bool LeftoverScan_Find(const LeftoverProgram& program, std::vector<LeftoverItem>* items,
                       const LeftoverProgress& progress = nullptr, bool* stillInstalled = nullptr);

// The machine's places as the scan uses them.
LeftoverPlaces LeftoverScan_Places();
// What Leftover_MayOffer needs to guard a place on this machine: its places, every registered entry
// and the system's answers (no program: guarding asks about no program's own evidence).
LeftoverFacts LeftoverScan_GuardFacts();
// Tests only: use these places instead of the machine's (null goes back).
void LeftoverScan_SetPlacesForTests(const LeftoverPlaces* places);
// Tests only: each first path reaches the second (a junction, a share of this machine: Wine makes
// neither); and folders that cannot be listed. Empty goes back.
void LeftoverScan_SetAliasesForTests(const std::vector<std::pair<std::string, std::string>>& aliases);
void LeftoverScan_SetUnreadableForTests(const std::vector<std::string>& folders);
