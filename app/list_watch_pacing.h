// When the watched uninstall keys may refresh the list: after a change, at most once a second, and
// never while a dialog or a command holds the window (then as soon as it lets go). Plain numbers: the
// caller passes the tick count (milliseconds, 32 bits, wrapping) and whether something holds the window.
#pragma once

#include <cstdint>

constexpr std::uint32_t kListWatchMinimumGapMs = 1000;

class ListWatchPacing {
 public:
  // The keys changed (or a key that was missing appeared).
  void NoteChange() { changed_ = true; }
  // Whether to refresh now: a change is waiting, nothing holds the window and the last refresh lies
  // at least kListWatchMinimumGapMs back.
  bool RefreshDue(std::uint32_t now, bool held) const;
  // A refresh was made at `now`: the changes seen until then are in the list.
  void NoteRefresh(std::uint32_t now);
  bool changed() const { return changed_; }

 private:
  bool changed_ = false;
  bool refreshed_ = false;
  std::uint32_t lastRefresh_ = 0;
};
