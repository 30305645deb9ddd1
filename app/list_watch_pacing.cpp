#include "app/list_watch_pacing.h"

bool ListWatchPacing::RefreshDue(unsigned long now, bool held) const {
  if (!changed_ || held) return false;
  // Unsigned difference: right across the tick count's wrap.
  return !refreshed_ || (now - lastRefresh_) >= kListWatchMinimumGapMs;
}

void ListWatchPacing::NoteRefresh(unsigned long now) {
  changed_ = false;
  refreshed_ = true;
  lastRefresh_ = now;
}
