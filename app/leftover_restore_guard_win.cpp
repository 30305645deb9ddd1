#include "app/leftover_restore_guard_win.h"

#include "app/leftover_restore_guard.h"
#include "backup/leftover_set_win.h"
#include "workflows/leftover_scan_win.h"

void LeftoverRestoreGuard_Register() {
  LeftoverSet_SetRestoreGuard([](const LeftoverItem& item) {
    // The places are asked for each file anew: known folders can move while the program runs.
    return LeftoverRestoreGuard_Allows(item,
                                       Leftover_IsRegistry(item) ? LeftoverPlaces() : LeftoverScan_Places());
  });
}
