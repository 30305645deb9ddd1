#include "reports/database_report.h"

#include <gtest/gtest.h>

#include "tests/reports/report_catalogues.h"
#include "tests/support/golden.h"

using Records = std::vector<std::vector<std::string>>;

TEST(DatabaseReportFile, MatchesGoldenFiles) {
  struct Case {
    const char* golden;
    std::vector<ReportProgram> programs;
    std::vector<int> fields;
    char separator;
    bool titles;
  } cases[] = {
      // First use: names only, tab, no title line, no line end after the last name.
      {"db_names.txt", OrdinaryCatalogue(), {}, '\t', false},
      // Titles, Version and Publisher, comma; a missing version leaves an empty field.
      {"db_titles_comma.txt", OrdinaryCatalogue(), {1, 2}, ',', true},
      // Every field, semicolon.
      {"db_all_fields.txt", OrdinaryCatalogue(), kAllFieldsInDialogOrder, ';', false},
      // No programs: the title line and its line end.
      {"db_titles_empty.txt", {}, {}, '\t', true},
      // Values holding the separator, quotes and line breaks are quoted, the rest literal.
      {"db_quoted.txt", HostileCatalogue(), {2, 5}, ',', true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadGolden(std::string("tests/reports/golden/") + c.golden),
              FormatDatabaseReport(TableOf(c.programs, c.fields), c.separator, c.titles))
        << c.golden;
  }
}

TEST(DatabaseReportFile, NoProgramsAndNoTitlesIsAnEmptyFile) {
  EXPECT_EQ("", FormatDatabaseReport(TableOf({}, {1}), '\t', false));
}

TEST(DatabaseReportFile, QuotesOnlyFieldsThatWouldNotReadBack) {
  const struct {
    const char* text;
    char separator;
    const char* written;
  } cases[] = {
      {"plain text", ',', "plain text"},
      {"a;b", ',', "a;b"},  // not this file's separator
      {"a,b", ',', "\"a,b\""},
      {"a\tb", '\t', "\"a\tb\""},
      {"a;b", ';', "\"a;b\""},
      {"say \"hi\"", '\t', "\"say \"\"hi\"\"\""},
      {"\"", ',', "\"\"\"\""},
      {"one\r\ntwo", ';', "\"one\r\ntwo\""},
      {"cr\ronly", ',', "\"cr\ronly\""},
      {"lf\nonly", ',', "\"lf\nonly\""},
      {"", ',', ""},
      {" spaced ", ',', " spaced "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.written, DelimitedField(c.text, c.separator)) << c.text;
}

TEST(DatabaseReportFile, ReadsBackAsTheSameTable) {
  const std::vector<ReportProgram> programs = HostileCatalogue();
  for (char separator : {'\t', ',', ';'}) {
    const Records records =
        ReadDelimited(FormatDatabaseReport(TableOf(programs, {2, 5}), separator, true), separator);
    const Records expected = {{"Application Name", "Publisher", "Comments"},
                              {"AT&T <b>Tools</b>", "AT&T, Inc.", "<script>alert(\"x\")</script>"},
                              {"Say \"Hi\"; now", "", "line one\r\nline two\ttabbed"}};
    EXPECT_EQ(expected, records) << separator;
  }
}

TEST(DatabaseReportFile, LongFieldsAreWrittenInFull) {
  const std::string longName(5000, 'n');
  ReportTable t;
  t.columns = 1;
  t.rows = 2;
  t.cell = [&](int, int r) { return r < 0 ? "Application Name" : longName.c_str(); };
  EXPECT_EQ(longName + "\r\n" + longName, FormatDatabaseReport(t, ',', false));
}
