#include "app/leftover_restore_guard_win.h"

#include <windows.h>

#include "app/leftover_restore_guard.h"
#include "backup/leftover_set_win.h"
#include "workflows/leftover_scan_win.h"

namespace {

// Known folders can move, and programs come and go, while the program runs: the machine's facts are
// read again for every set. A set asks about each of its items in one go, so facts at most this old
// are the same set's, and a set of many files does not read every uninstall entry once per file.
constexpr DWORD kFactsLifetimeMs = 2000;

const LeftoverFacts& RecentGuardFacts() {
  static LeftoverFacts facts;
  static DWORD readAt = 0;
  static bool read = false;
  if (!read || GetTickCount() - readAt > kFactsLifetimeMs) {
    facts = LeftoverScan_GuardFacts();
    readAt = GetTickCount();
    read = true;
  }
  return facts;
}

}  // namespace

void LeftoverRestoreGuard_Register() {
  LeftoverSet_SetRestoreGuard([](const LeftoverItem& item, const std::string& programName) {
    if (Leftover_IsRegistry(item)) return LeftoverRestoreGuard_Allows(item, LeftoverPlaces());
    return LeftoverRestoreGuard_AllowsAmong(item, RecentGuardFacts(), programName);
  });
}
