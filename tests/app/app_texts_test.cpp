// The texts and timings of the top of the program: the command descriptions and the splash's wait.
#include <gtest/gtest.h>

#include "app/command_texts.h"
#include "app/splash_timing.h"

// Twelve ids are checked for text and condition; the loops below check only whether an id has a
// description, so ids such as 807 or 816 must exist but their texts are not fixed here.
TEST(CommandDescriptions, TableRowsAndGaps) {
  const struct {
    unsigned long id;
    const char* text;
    DescriptionCondition condition;
  } cases[] = {
      {800, "Uninstall Application", DescriptionCondition::kSelection},
      {801, "Remove from List", DescriptionCondition::kSelection},
      {802, "Prints List", DescriptionCondition::kAlways},
      {804, "View Help", DescriptionCondition::kHelpLink},
      {805, "View Online Support page", DescriptionCondition::kOnlineSupport},
      {806, "View Readme", DescriptionCondition::kReadme},
      {810, "Database/Spreadsheet Report", DescriptionCondition::kAlways},
      {815, "Program Information", DescriptionCondition::kAlways},
      {820, "Edit Program from List", DescriptionCondition::kAlways},
      {821, "Find Leftovers of Application", DescriptionCondition::kSelection},
      {822, "Details List", DescriptionCondition::kAlways},
      {823, "Install a Program and Record It", DescriptionCondition::kAlways},
  };
  // ASSERT rather than EXPECT, so that a missing id stops before d is dereferenced.
  for (const auto& c : cases) {
    const CommandDescription* d = FindCommandDescription(c.id);
    ASSERT_NE(nullptr, d) << c.id;
    EXPECT_STREQ(c.text, d->text);
    EXPECT_EQ(c.condition, d->condition) << c.id;
  }
  // 823 is in the table and 824 is not, so the described ids run from 800 to 823, and 803 is the
  // only gap.
  for (unsigned long id = 800; id <= 822; ++id)
    EXPECT_EQ(id != 803, FindCommandDescription(id) != nullptr) << id;
  for (unsigned long id : {0ul, 799ul, 803ul, 824ul, 0x10320ul})
    EXPECT_EQ(nullptr, FindCommandDescription(id)) << id;
}

// The wait is 250 minus the time since shownAt, floored at 0, with the difference taken unsigned:
// from 0xFFFFFFF0 to 0x10 is 32 ms, leaving 218, and 999 minus 1000 wraps to a huge value, leaving
// 0.
TEST(SplashTiming, WaitsOutTheRestOfAQuarterSecond) {
  const struct {
    unsigned long shownAt, now, wait;
  } cases[] = {
      {1000, 1100, 150},
      {1000, 1400, 0},
      {1000, 1000, 0},
      {1000, 1001, 249},
      {1000, 1249, 1},
      {1000, 1250, 0},
      {0xFFFFFF00ul, 0x10, 0},    // 272 ms across the wrap
      {0xFFFFFFF0ul, 0x10, 218},  // 32 ms across the wrap
      {1000, 999, 0},             // a clock that went back reads as a very long time
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.wait, SplashRemainingWait(c.shownAt, c.now)) << c.shownAt << " " << c.now;
}
