// The reader of delimited text is the oracle of the database report's writer (its fuzz target and the
// round-trip tests): here it is held to the common format's own examples (RFC 4180, section 2), each
// with the table it stands for, and to the two other separators the report writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/database_report.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

TEST(DelimitedReader, ReadsTheCommonFormatsExamples) {
  const struct {
    const char* what;
    std::string text;
    Records records;
  } cases[] = {
      {"records end at CR LF", "aaa,bbb,ccc\r\nzzz,yyy,xxx", {{"aaa", "bbb", "ccc"}, {"zzz", "yyy", "xxx"}}},
      {"a title line is a record like any other",
       "field_name,field_name,field_name\r\naaa,bbb,ccc\r\nzzz,yyy,xxx",
       {{"field_name", "field_name", "field_name"}, {"aaa", "bbb", "ccc"}, {"zzz", "yyy", "xxx"}}},
      {"blanks are part of a field", " aaa , bbb ,ccc ", {{" aaa ", " bbb ", "ccc "}}},
      {"fields in quotes and without",
       "\"aaa\",\"bbb\",\"ccc\"\r\nzzz,yyy,xxx",
       {{"aaa", "bbb", "ccc"}, {"zzz", "yyy", "xxx"}}},
      {"a line break in quotes",
       "\"aaa\",\"b\r\nbb\",\"ccc\"\r\nzzz,yyy,xxx",
       {{"aaa", "b\r\nbb", "ccc"}, {"zzz", "yyy", "xxx"}}},
      {"a doubled quote in quotes", "\"aaa\",\"b\"\"bb\",\"ccc\"", {{"aaa", "b\"bb", "ccc"}}},
      {"the separator in quotes", "\"a,b\",c", {{"a,b", "c"}}},
      {"quotes alone", "\"\",\"\"\"\",\"\"\"\"\"\"", {{"", "\"", "\"\""}}},
      {"empty fields", ",,\r\n,", {{"", "", ""}, {"", ""}}},
      // The format allows a line break after the last record; the report writes none, so here a last
      // record of one empty field reads as such (written as a trailing CR LF).
      {"a line break at the end is one more record", "aaa\r\n", {{"aaa"}, {""}}},
      {"the empty text", "", {{""}}},
      // Only CR LF ends a record: a lone CR or LF outside quotes is part of the field.
      {"a lone CR or LF", "a\nb,c\rd\r\ne", {{"a\nb", "c\rd"}, {"e"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.records, ReadDelimited(c.text, ',')) << c.what;
}

TEST(DelimitedReader, ReadsTheSameWayWithTheOtherSeparators) {
  EXPECT_EQ((Records{{"a", "b;c", "d,e\tf"}, {"g\"h", ""}}),
            ReadDelimited("a;\"b;c\";d,e\tf\r\n\"g\"\"h\";", ';'));
  EXPECT_EQ((Records{{"a", "b\tc", "d,e;f"}, {"g\"h", ""}}),
            ReadDelimited("a\t\"b\tc\"\td,e;f\r\n\"g\"\"h\"\t", '\t'));
}

}  // namespace
