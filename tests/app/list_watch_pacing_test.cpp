/*
 * Checks when the list may refresh, given tick counts: only after a noted change, never while
 * held, at most once per 1000 ms after a refresh, with the time counted across the 32-bit wrap.
 */
#include "app/list_watch_pacing.h"

#include <gtest/gtest.h>

TEST(ListWatchPacing, RefreshesAfterAChangeAtMostOnceASecondAndNeverWhileHeld) {
  ListWatchPacing pacing;
  EXPECT_FALSE(pacing.RefreshDue(5000, false)) << "nothing changed";
  pacing.NoteChange();
  EXPECT_FALSE(pacing.RefreshDue(5000, true)) << "a dialog is open";
  EXPECT_TRUE(pacing.RefreshDue(5000, false)) << "the first refresh waits for nothing";
  pacing.NoteRefresh(5000);
  EXPECT_FALSE(pacing.RefreshDue(5100, false)) << "no change since";

  pacing.NoteChange();
  // The last refresh was at 5000: 5001 and 5999 are too soon, 6000 is due unless held, and 9000 is
  // due as well.
  const struct {
    unsigned long now;
    bool held, due;
  } cases[] = {{5001, false, false}, {5999, false, false}, {6000, true, false},
               {6000, false, true},  {9000, true, false},  {9000, false, true}};
  for (const auto& c : cases) EXPECT_EQ(c.due, pacing.RefreshDue(c.now, c.held)) << c.now << " " << c.held;
  EXPECT_TRUE(pacing.changed()) << "asking does not use the change up";
}

TEST(ListWatchPacing, TheSecondCountsAcrossTheTickCountsWrap) {
  ListWatchPacing pacing;
  pacing.NoteChange();
  // From 0xFFFFFE00 the counter wraps after 512 ms, so 0x100 is 768 ms later and 0x200 is 1024 ms
  // later.
  pacing.NoteRefresh(0xFFFFFE00u);
  pacing.NoteChange();
  EXPECT_FALSE(pacing.RefreshDue(0x100u, false)) << "768 ms later";
  EXPECT_TRUE(pacing.RefreshDue(0x200u, false)) << "1024 ms later";
}
