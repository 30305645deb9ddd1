/*
 * SplitIconLocation cuts a trailing comma and plain digits off an icon location in place and
 * returns them as the index, or 0 when there are none. A sign, a trailing space, a comma inside
 * quotes or a bare number leaves the text whole. Digits that exceed the largest int still cut the
 * path but give kNoIconIndex.
 */
#include "catalogue/icon_location.h"

#include <gtest/gtest.h>

#include <string>

TEST(IconLocation, OnlyATrailingCommaAndDigitsIsAnIndex) {
  struct Case {
    const char* location;
    const char* path;
    int index;
  } cases[] = {
      {"C:\\App\\app.exe,2", "C:\\App\\app.exe", 2},
      {"C:\\App\\app.ico", "C:\\App\\app.ico", 0},
      {"C:\\App\\app.exe,-1", "C:\\App\\app.exe,-1", 0},
      {"\"C:\\App\\app.exe\",1", "\"C:\\App\\app.exe\"", 1},
      {"\"C:\\App\\app.exe,1\"", "\"C:\\App\\app.exe,1\"", 0},
      {"C:\\App\\app.exe,2 ", "C:\\App\\app.exe,2 ", 0},
      {"12345", "12345", 0},
      {",7", "", 7},
      {"a,b,12", "a,b", 12},
      {"C:\\App\\app.exe,", "C:\\App\\app.exe,", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    // The call writes into its argument, so a modifiable copy of each case is passed.
    std::string buffer = c.location;
    const int index = SplitIconLocation(buffer.data());
    EXPECT_EQ(c.index, index) << c.location;
    EXPECT_STREQ(c.path, buffer.c_str()) << c.location;
  }
}

TEST(IconLocation, IndexPastTheLargestIntNamesNoIcon) {
  struct Case {
    const char* location;
    int index;
  } cases[] = {
      {"x.dll,2147483647", 2147483647},
      {"x.dll,0002147483647", 2147483647},
      {"x.dll,2147483648", kNoIconIndex},
      {"x.dll,4294967295", kNoIconIndex},  // would ask the platform for the icon count
      {"x.dll,4294967296", kNoIconIndex},  // would wrap to icon 0
      {"x.dll,99999999999999999999", kNoIconIndex},
  };
  for (const Case& c : cases) {
    std::string buffer = c.location;
    EXPECT_EQ(c.index, SplitIconLocation(buffer.data())) << c.location;
    EXPECT_STREQ("x.dll", buffer.c_str()) << c.location;
  }
}
