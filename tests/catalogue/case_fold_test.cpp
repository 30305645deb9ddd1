#include "catalogue/case_fold.h"

#include <gtest/gtest.h>

#include "catalogue/text_rules.h"

// The folder "ÄRZTEBÜRO" and "ärztebüro" are one folder to the file system: once only A-Z folded, a
// guard spelt in one case let the other spelling through.
TEST(CaseFold, FoldsEveryScriptToOneSpelling) {
  struct Pair {
    const char* upper;
    const char* lower;
  } pairs[] = {
      {"Program Files", "program files"},
      {"\xC3\x84RZTEB\xC3\x9CRO", "\xC3\xA4rzteb\xC3\xBCro"},                    // ÄRZTEBÜRO / ärztebüro
      {"\xC5\x81ukasz", "\xC5\x82ukasz"},                                        // Łukasz / łukasz
      {"\xD0\x90\xD0\x92\xD0\xA0\xD0\x9E\xD0\xA0\xD0\x90",                       // АВРОРА
       "\xD0\xB0\xD0\xB2\xD1\x80\xD0\xBE\xD1\x80\xD0\xB0"},                      // аврора
      {"\xCE\xA3\xCE\x97\xCE\x9C\xCE\x91", "\xCF\x83\xCE\xB7\xCE\xBC\xCE\xB1"},  // ΣΗΜΑ / σημα
      {"\xCF\x82", "\xCF\x83"},                                                  // final sigma folds to σ
      {"\xE2\x84\xAA", "k"},                                                     // Kelvin sign, 3 bytes to 1
      {"\xC5\xBF", "s"},                                                         // long s
      {"\xE1\xBA\x9E", "\xC3\x9F"},                                              // capital sharp s to ß
      {"\xC8\xBA", "\xE2\xB1\xA5"},                                              // Ⱥ grows from 2 bytes to 3
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                                  // Deseret, 4 bytes
      {"\xEF\xBC\xA1", "\xEF\xBD\x81"},                                          // fullwidth A / a
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(CaseFold_Utf8(p.lower), CaseFold_Utf8(p.upper)) << p.upper;
    EXPECT_TRUE(CaseFold_Equal(p.upper, p.lower)) << p.upper;
    EXPECT_TRUE(STR_EqualNoCase(p.upper, p.lower)) << p.upper;
    EXPECT_EQ(0, STR_CompareNoCaseA(p.upper, p.lower)) << p.upper;
  }
}

TEST(CaseFold, KeepsWhatIsNoCaseAndWhatIsNoUtf8) {
  struct Case {
    const char* text;
    const char* folded;
  } cases[] = {
      {"", ""},
      {"a_B[1]", "a_b[1]"},
      {"\xC4\xB0", "\xC4\xB0"},            // İ stays İ, as the platform leaves it
      {"\xC4\x80\xFF", "\xC4\x81\xFF"},    // a stray byte after a character is kept
      {"\xC4RZTE", "\xC4rzte"},            // code page 1252 text: A-Z folded, Ä kept as a byte
      {"\xE0\x80\x80Q", "\xE0\x80\x80q"},  // an overlong form is bytes, not a character
      {"\xED\xA0\x80Z", "\xED\xA0\x80z"},  // nor is an encoded surrogate
      {"\xD0", "\xD0"},                    // nor a cut sequence
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本 has no case
  };
  for (const Case& c : cases) EXPECT_EQ(c.folded, CaseFold_Utf8(c.text)) << c.text;
}

// The list's order: the foldings as unsigned bytes. For ASCII that is _stricmp's order ('_' sorts
// before the letters, so "a_b" before "aa"); lower-case Cyrillic no longer sorts after every
// upper-case name.
TEST(CaseFold, OrdersByTheFoldedBytes) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"a_b", "aa", -1},
      {"ABC", "abd", -1},
      {"abc", "ABC", 0},
      {"ab", "abc", -1},
      {"Zeta", "alpha", 1},
      // Архиватор < антивирус < Яндекс: "ар" vs "ан" and "а" vs "я" after folding
      {"\xD0\x90\xD1\x80\xD1\x85", "\xD0\xB0\xD0\xBD\xD1\x82", 1},
      {"\xD0\xB0\xD0\xBD\xD1\x82", "\xD0\xAF\xD0\xBD\xD0\xB4", -1},
      {"Zebra", "\xC3\x84pfel", -1},  // letters outside ASCII sort after ASCII ones
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.order, CaseFold_Compare(c.a, c.b)) << c.a << " / " << c.b;
    EXPECT_EQ(-c.order, CaseFold_Compare(c.b, c.a)) << c.b << " / " << c.a;
    const int viaText = STR_CompareNoCaseA(c.a, c.b);
    EXPECT_EQ(c.order, viaText < 0 ? -1 : viaText > 0 ? 1 : 0) << c.a << " / " << c.b;
  }
}

TEST(CaseFold, StartsWithEndsOnACharacter) {
  EXPECT_TRUE(CaseFold_StartsWith("\xC3\x84RZTEB\xC3\x9CRO\\Praxis", "\xC3\xA4rzteb\xC3\xBCro"));
  EXPECT_TRUE(CaseFold_StartsWith("Quill Viewer", "QUILL"));
  EXPECT_FALSE(CaseFold_StartsWith("Quill", "Quill Viewer"));
  // "é" is C3 A9; a prefix holding only C3 never matches half a character.
  EXPECT_FALSE(CaseFold_StartsWith("\xC3\xA9t\xC3\xA9", "\xC3"));
}
