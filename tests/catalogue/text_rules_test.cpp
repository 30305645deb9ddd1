#include "catalogue/text_rules.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TextRules, VisibleCharsFollowSignedByteRule) {
  struct Case {
    const char* text;
    int visible;
  } cases[] = {
      {nullptr, 0},        {"", 0},          {"   ", 0}, {"\t\t", 0}, {"\x01\x1f ", 0},
      {"\x80\xff\xa0", 0}, {"\xe4\xf6x", 1}, {" a ", 1}, {"!", 1},    {"\x7f", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.visible, STR_HasVisibleCharsA(c.text)) << (c.text ? c.text : "(null)");
}

TEST(TextRules, CompareFoldsOnlyAsciiLettersAndComparesUnsigned) {
  EXPECT_EQ(0, STR_CompareNoCaseA("Apple", "aPPLE"));
  EXPECT_LT(STR_CompareNoCaseA("apple", "Banana"), 0);
  EXPECT_LT(STR_CompareNoCaseA("Banana", "cherry"), 0);
  EXPECT_LT(STR_CompareNoCaseA("a_b", "aa"), 0);         // '_' lies below the lower-case letters
  EXPECT_LT(STR_CompareNoCaseA("zeta", "\xc4pfel"), 0);  // high bytes sort after ASCII
  EXPECT_NE(0, STR_CompareNoCaseA("\xc4", "\xe4"));      // no folding outside A-Z
  EXPECT_LT(STR_CompareNoCaseA("ab", "abc"), 0);
}

TEST(TextRules, BoundedCopyNeverWritesPastCapacity) {
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(4u, STR_CopyBounded(buf, 5, "abcdefgh"));
  EXPECT_STREQ("abcd", buf);
  EXPECT_EQ('#', buf[5]);
  EXPECT_EQ(0u, STR_CopyBounded(buf, 0, "abc"));
  EXPECT_EQ('a', buf[0]);
}
