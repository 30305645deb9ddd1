// The one spelling of hexadecimal text in the program's files: what is written reads back, and every
// other spelling of the same value is refused.
#include "backup/hex_text.h"

#include <gtest/gtest.h>

TEST(HexText, NumbersAndBytesReadBackAndOtherSpellingsAreRefused) {
  EXPECT_EQ("000000FF", HexText_Number(255, 8));
  EXPECT_EQ("CBF43926", HexText_Number(0xCBF43926u, 8));
  EXPECT_EQ("FF", HexText_Number(0x1FF, 2)) << "higher digits are cut off";
  std::uint64_t value = 0;
  EXPECT_TRUE(HexText_ParseNumber("01D9A0B2C3E4F567", 16, &value));
  EXPECT_EQ(0x01D9A0B2C3E4F567ull, value);
  for (const char* refused : {"000000ff", "00000FF", "000000FFF", "0000 0FF", "+00000FF", ""}) {
    value = 7;
    EXPECT_FALSE(HexText_ParseNumber(refused, 8, &value)) << refused;
    EXPECT_EQ(7u, value) << refused;
  }

  const std::string bytes("\x00\x7F\x80\xFF%\t", 6);
  EXPECT_EQ("007F80FF2509", HexText_Bytes(bytes));
  std::string read = "untouched";
  ASSERT_TRUE(HexText_ParseBytes("007F80FF2509", &read));
  EXPECT_EQ(bytes, read);
  ASSERT_TRUE(HexText_ParseBytes("", &read));
  EXPECT_EQ("", read);
  for (const char* refused : {"0", "0g", "ab", "00 1", "7F8"}) {
    read = "untouched";
    EXPECT_FALSE(HexText_ParseBytes(refused, &read)) << refused;
    EXPECT_EQ("untouched", read) << refused;
  }
}
