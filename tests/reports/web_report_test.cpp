#include "reports/web_report.h"

#include <gtest/gtest.h>

#include "tests/reports/report_catalogues.h"
#include "tests/support/golden.h"

namespace {

const std::map<std::string, std::string> kFills = {
    {"{COMPUTER}", "WORKSTATION-7"}, {"{USER}", "alice"}, {"{DATE}", "Saturday, December 12, 2026"}};

std::string Page(std::string_view header, const ReportTable& table) {
  return WebReportTop() + ReadBinaryFile(SourcePath("resources/web_report_styles.css")) +
         WebReportBody(header, table);
}

}  // namespace

TEST(WebReportPage, MatchesGoldenFiles) {
  const std::string defaultHeader =
      WebReportDefaultHeader("WORKSTATION-7", "alice", "Saturday, December 12, 2026");
  struct Case {
    const char* golden;
    std::string header;
    std::vector<ReportProgram> programs;
    std::vector<int> fields;
  } cases[] = {
      // No customization: the name column only, under the default header.
      {"web_one_column.htm", defaultHeader, OrdinaryCatalogue(), {}},
      // Every field in "Select All" order; missing values; a header ending in a line end.
      {"web_all_fields.htm", "Inventory\r\n\r\nthird line\r\n", OrdinaryCatalogue(), kAllFieldsInDialogOrder},
      // A cleared header and an empty list: no <h3> block, the title row only.
      {"web_empty.htm", "", {}, {}},
      // Values from installers are escaped; the user's header keeps its markup.
      {"web_escaped.htm", "<i>Audit</i> & more\r\n", HostileCatalogue(), {2, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadGolden(std::string("tests/reports/golden/") + c.golden, kFills),
              Page(c.header, TableOf(c.programs, c.fields)))
        << c.golden;
  }
}

TEST(WebReportPage, StyleSheetIsTheThreeRulesInCrLfLines) {
  const std::string css = ReadBinaryFile(SourcePath("resources/web_report_styles.css"));
  EXPECT_EQ(240u, css.size());
  EXPECT_EQ(
      0u, css.find("h3           { font-family: Verdana, Tahoma, Arial; font-size: 12pt; color: #000080 }\r\n"
                   "table        { font-family: Verdana, Tahoma, Arial; font-size: 8pt }\r\n"
                   "td           { border: 1px solid #C0C0C0; padding: 2; background-color: #EEEEEE }\r\n"));
}

TEST(WebReportPage, HeaderLinesFollowLineFeedsAndDropTextAfterACarriageReturn) {
  using Lines = std::vector<std::string>;
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"A\r\nB", {"A", "B"}},
      {"A\r\n", {"A", ""}},
      {"A\nB\n\nC", {"A", "B", "", "C"}},
      {"A\rlost\nB", {"A", "B"}},  // a lone CR cuts the line but does not start one
      {"\r\n", {"", ""}},
  };
  for (const auto& [header, lines] : cases) EXPECT_EQ(lines, WebReportHeaderLines(header)) << header;
}

TEST(WebReportPage, EscapesTheFourMarkupCharactersOnly) {
  EXPECT_EQ("AT&amp;T &lt;b&gt;&quot;x&quot;&lt;/b&gt; 100% 'y' &amp;amp;",
            HtmlEscape("AT&T <b>\"x\"</b> 100% 'y' &amp;"));
  EXPECT_EQ("", HtmlEscape(""));
}

TEST(WebReportPage, LongCellsAndHeaderLinesAreWrittenInFull) {
  const std::string longName(5000, 'n');
  const std::string longLine(3000, 'h');
  ReportTable t;
  t.columns = 1;
  t.rows = 1;
  t.cell = [&](int, int r) { return r < 0 ? "Application Name" : longName.c_str(); };
  const std::string body = WebReportBody(longLine, t);
  EXPECT_NE(std::string::npos, body.find("<h3>\n" + longLine + "<br>\n</h3>\n"));
  EXPECT_NE(std::string::npos, body.find("<td>\n" + longName + "</td>\n"));
}
