/*
 * Checks how EntryKeyName turns an entry's name and a counter into one registry key name. Only a-z
 * are upper-cased, each backslash becomes an underscore, and the counter's decimal digits are
 * appended. A name longer than 252 bytes is cut to at most 252 bytes, at a UTF-8 character
 * boundary, before the digits.
 */
#include "backup/entry_key_name.h"

#include <gtest/gtest.h>

#include <string>

TEST(EntryKeyName, UpperCasedNameAndCounterMakeOneKeyName) {
  struct Case {
    const char* name;
    int counter;
    const char* key;
  } cases[] = {
      {"Foo", 0, "FOO0"},
      {"My Tool", 1, "MY TOOL1"},
      {"AC\\DC Tools", 0, "AC_DC TOOLS0"},
      {"\\\\server\\share", 159, "__SERVER_SHARE159"},
      {"caf\xe9 1.0", 3, "CAF\xe9 1.03"},  // only a-z are upper-cased
      {"", 2, "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, EntryKeyName(c.name, c.counter)) << c.name;
}

TEST(EntryKeyName, LongNamesAreCutSoTheLongestCounterStillFits) {
  const std::string name(400, 'x');
  EXPECT_EQ(kMaxRegistryKeyName, EntryKeyName(name, 159).size());
  EXPECT_EQ(std::string(252, 'X') + "7", EntryKeyName(name, 7));
  const std::string fits(252, 'y');
  EXPECT_EQ(std::string(252, 'Y') + "0", EntryKeyName(fits, 0));
}

TEST(EntryKeyName, LongNamesAreCutBetweenUtf8Characters) {
  // The three-byte character starts at byte 251 and would end at byte 254, so it is dropped whole.
  // In the second case the first character ends exactly at byte 252 and is kept, while the next
  // one is dropped.
  std::string name = std::string(251, 'x') + "\xe6\x97\xa5";  // the character would end past byte 252
  EXPECT_EQ(std::string(251, 'X') + "5", EntryKeyName(name, 5));
  name = std::string(249, 'x') + "\xe6\x97\xa5\xe6\x97\xa5";
  EXPECT_EQ(std::string(249, 'X') + "\xe6\x97\xa5" + "5", EntryKeyName(name, 5));
}
