/*
 * Checks that FormatSimpleReport, given a header and a list of programs, returns exactly the text
 * of golden files, in short and long format and for an empty list. kFills repeats the three
 * kHeader values so ReadGolden can fill the golden files' placeholders with them.
 */
#include "reports/simple_report.h"

#include <gtest/gtest.h>

#include "tests/support/golden.h"

namespace {

const SimpleReportHeader kHeader = {"WORKSTATION-7", "alice", "Saturday, December 12, 2026"};
const std::map<std::string, std::string> kFills = {
    {"{COMPUTER}", "WORKSTATION-7"}, {"{USER}", "alice"}, {"{DATE}", "Saturday, December 12, 2026"}};

std::vector<SimpleReportProgram> Catalogue() {
  // Inputs with percent signs, quotes, backslashes, a name that reads like a path, and a name and
  // command each over 600 characters, so the goldens pin down how each is written out.
  return {{"a_b Leftover", "C:\\Gone\\uninst.exe /S", true},
          {"apple", "notepad.exe /uninstall", false},
          {"Banana %s %d 100%", "notepad.exe %s", false},
          {"C:\\Program Files\\Cherry Tool", "\"C:\\Gone Dir\\u.exe\" \"C:\\Gone Dir\\install.log\"", true},
          {"Zeta " + std::string(600, 'x'),
           "C:\\Windows\\notepad.exe " +
               [] {
                 std::string s;
                 // 300 repetitions of the two-character "/a" give 600 characters.
                 for (int i = 0; i < 300; ++i) s += "/a";
                 return s;
               }(),
           false}};
}

}  // namespace

TEST(SimpleReportFormat, MatchesGoldenFilesInBothFormats) {
  EXPECT_EQ(ReadGolden("tests/reports/golden/simple_short.txt", kFills),
            FormatSimpleReport(kHeader, Catalogue(), false));
  EXPECT_EQ(ReadGolden("tests/reports/golden/simple_long.txt", kFills),
            FormatSimpleReport(kHeader, Catalogue(), true));
}

TEST(SimpleReportFormat, EmptyListEndsAfterTheHeadingInEitherFormat) {
  const std::string expected = ReadGolden("tests/reports/golden/simple_empty.txt", kFills);
  // Makes sure a golden with content was read before the output is compared with it.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, FormatSimpleReport(kHeader, {}, false));
  EXPECT_EQ(expected, FormatSimpleReport(kHeader, {}, true));
}
