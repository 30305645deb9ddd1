// The lenient conversions, for wide calls and for showing: what is no text is replaced, never dropped
// or cut at, and a NUL byte inside a text is carried over.
#include "catalogue/text_win.h"

#include <gtest/gtest.h>

#include <string>

TEST(Text, WideCarriesAllOfATextAndReplacesWhatIsNoText) {
  EXPECT_EQ(std::wstring(L"a\0b", 3), Text_Wide(std::string_view("a\0b", 3)));
  EXPECT_EQ(L"a", Text_Wide("a\0b")) << "the terminated form stops at the NUL";
  EXPECT_EQ(L"", Text_Wide(static_cast<const char*>(nullptr)));
  EXPECT_EQ(L"", Text_Wide(std::string_view()));
  if (Text_ProcessIsUtf8()) {
    EXPECT_EQ(L"x\xFFFDy", Text_Wide(std::string_view("x\xFFy")));
    EXPECT_EQ(L"Caf\x00E9", Text_Wide(std::string_view("Caf\xC3\xA9")));
  } else {
    GTEST_SKIP() << "the process's code page is not UTF-8: every byte is a character of it";
  }
}

TEST(Text, NarrowReplacesWhatHasNoPlaceAndFromWideRefusesIt) {
  EXPECT_EQ("", Text_Narrow(L""));
  EXPECT_EQ(std::string("a\0b", 3), Text_Narrow(std::wstring_view(L"a\0b", 3)));
  std::string exact = "untouched";
  if (Text_ProcessIsUtf8()) {
    // A lone surrogate is the one thing UTF-8 cannot carry.
    EXPECT_EQ("x\xEF\xBF\xBDy", Text_Narrow(L"x\xD800y"));
    EXPECT_EQ("\xD0\x96", Text_Narrow(L"\x0416"));
  } else {
    EXPECT_EQ("x?y", Text_Narrow(L"x\x4E2Dy")) << "a character the code page lacks";
    EXPECT_FALSE(Text_FromWide(L"x\x4E2Dy", CP_ACP, &exact));
    EXPECT_EQ("untouched", exact);
  }
  // UTF-8 has a place for every character but a lone surrogate, at either end or between.
  for (const wchar_t* lone : {L"x\xD800y", L"\xDC00", L"x\xD800", L"\xDC00\xD800", L"a\xD800\xD800\xDC00"}) {
    EXPECT_FALSE(Text_FromWide(lone, CP_UTF8, &exact)) << Text_Narrow(lone);
    EXPECT_EQ("untouched", exact);
  }
  EXPECT_TRUE(Text_FromWide(L"\xD83D\xDE00\x0416", CP_UTF8, &exact)) << "a pair is one character";
  EXPECT_EQ("\xF0\x9F\x98\x80\xD0\x96", exact);
  EXPECT_TRUE(Text_FromWide(L"plain", CP_ACP, &exact));
  EXPECT_EQ("plain", Text_Narrow(L"plain"));
  EXPECT_EQ(exact, Text_Narrow(L"plain"));
}
