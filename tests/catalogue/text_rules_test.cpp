#include "catalogue/text_rules.h"

#include <gtest/gtest.h>

#include <cstring>

// Names written wholly in another script were once taken for blanks and their programs left out of
// the list: bytes of 128 and above are text in a single-byte code page and in UTF-8 alike.
TEST(TextRules, VisibleCharsAreEveryByteAboveTheSpace) {
  struct Case {
    const char* text;
    int visible;
  } cases[] = {
      {nullptr, 0},
      {"", 0},
      {"   ", 0},
      {"\t\t", 0},
      {"\x01\x1f ", 0},
      {" a ", 1},
      {"!", 1},
      {"\x7f", 1},
      {"\x80\xff\xa0", 1},                        // single-byte code page
      {"\xd4\xee\xf2\xee", 1},                    // "Фото" in code page 1251
      {" \xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe ", 1},  // "Фото" in UTF-8
      {"\xe6\x97\xa5\xe6\x9c\xac", 1},            // "日本" in UTF-8
      {"\xf0\x9f\x8e\xb5", 1},                    // an emoji, four bytes in UTF-8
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

TEST(TextRules, BlankBytesAreTheControlBytesAndTheSpaceOnly) {
  for (int b = 0; b < 256; ++b) EXPECT_EQ(b <= 32, IsBlankByte(static_cast<char>(b))) << b;
}

// A cut never leaves half a UTF-8 character behind; text in a single-byte code page, whose bytes do
// not form UTF-8, is cut at the limit itself.
TEST(TextRules, CutLengthKeepsUtf8CharactersWhole) {
  struct Case {
    const char* text;
    std::size_t limit;
    std::size_t kept;
  } cases[] = {
      {"abc", 5, 3},
      {"abcdef", 4, 4},
      {"ab\xc3\xa9", 3, 2},  // "abé": é is two bytes
      {"ab\xc3\xa9", 4, 4},
      {"\xe6\x97\xa5\xe6\x9c\xac", 4, 3},  // "日本": the second character goes whole
      {"\xe6\x97\xa5\xe6\x9c\xac", 2, 0},
      {"a\xf0\x9f\x8e\xb5", 4, 1},  // an emoji: four bytes, all or nothing
      {"a\xf0\x9f\x8e\xb5", 5, 5},
      {"\xd6lk\xe4nnchen", 4, 4},      // code page 1252: a byte is a character
      {"\xc4\xbb\xbb\xbb", 2, 2},      // no UTF-8 character is cut here: 0xc4 takes one byte after it
      {"\xbb\xbb\xbb\xbb\xbb", 3, 3},  // continuation bytes with no lead byte
  };
  for (const Case& c : cases) EXPECT_EQ(c.kept, STR_CutLength(c.text, c.limit)) << c.text << " / " << c.limit;
}

TEST(TextRules, PlainAsciiIsEveryByteBelow128) {
  EXPECT_TRUE(STR_IsPlainAscii("Plain Suite 1.0\t~\x7f"));
  EXPECT_TRUE(STR_IsPlainAscii(""));
  EXPECT_FALSE(STR_IsPlainAscii("Caf\xe9"));
  EXPECT_FALSE(STR_IsPlainAscii("Caf\xc3\xa9"));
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

TEST(TextRules, BoundedCopyCutsBetweenUtf8Characters) {
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(3u, STR_CopyBounded(buf, 5, "\xe6\x97\xa5\xe6\x9c\xac"));
  EXPECT_STREQ("\xe6\x97\xa5", buf);
  EXPECT_EQ('#', buf[5]);
}
