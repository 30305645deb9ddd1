#include "app/list_watch_pacing.h"

bool ListWatchPacing::RefreshDue(std::uint32_t now, bool held) const {
  if (!changed_ || held) return false;
  // Unsigned difference: right across the tick count's wrap.
  return !refreshed_ || (now - lastRefresh_) >= kListWatchMinimumGapMs;
}

void ListWatchPacing::NoteRefresh(std::uint32_t now) {
  changed_ = false;
  refreshed_ = true;
  lastRefresh_ = now;
}
