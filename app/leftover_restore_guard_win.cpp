#include "app/leftover_restore_guard_win.h"

#include "app/leftover_restore_guard.h"
#include "backup/leftover_set_win.h"
#include "workflows/leftover_scan_win.h"

void LeftoverRestoreGuard_Register() {
  LeftoverSet_SetRestoreGuard([](const LeftoverItem& item, const std::string& programName) {
    if (Leftover_IsRegistry(item)) return LeftoverRestoreGuard_Allows(item, LeftoverPlaces());
    // Asked for each file anew: known folders can move, and programs come and go, while the program
    // runs.
    return LeftoverRestoreGuard_AllowsAmong(item, LeftoverScan_GuardFacts(), programName);
  });
}
