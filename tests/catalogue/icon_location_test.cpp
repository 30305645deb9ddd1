#include "catalogue/icon_location.h"

#include <gtest/gtest.h>

#include <string>

TEST(IconLocation, OnlyATrailingCommaAndDigitsIsAnIndex) {
  struct Case {
    const char* location;
    const char* path;
    unsigned index;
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
    std::string buffer = c.location;
    const unsigned index = SplitIconLocation(buffer.data());
    EXPECT_EQ(c.index, index) << c.location;
    EXPECT_STREQ(c.path, buffer.c_str()) << c.location;
  }
}

TEST(IconLocation, HugeIndexWrapsInsteadOfOverflowing) {
  std::string buffer = "x.dll,99999999999999999999";
  SplitIconLocation(buffer.data());
  EXPECT_STREQ("x.dll", buffer.c_str());
}
