/*
 * Unit tests of the report command-line parser, run in process with no child started.
 * IsReportCommandLine decides whether a line takes the report path instead of the window.
 * ParseReportCommandLine turns a line into a ReportCommand holding a kind, a file, the options, an
 * error text and an unknownVerb flag. ReportCommandUsage and CommandLineUsage give the usage
 * texts, checked here for content and layout. Each table test runs every case through the function
 * and streams the line, so a failure names its input.
 */
#include "app/report_command_line.h"

#include "app/removal_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A switch first never starts the window: a misspelt one is a wrong command line, so a scheduled task
// gets the usage and exit code 2 instead of a window that waits for no one.
TEST(ReportCommandLine, AnySwitchFirstLeavesTheWindowOut) {
  // By this table only the first token decides: a leading blank or quotes around "/web" still
  // count, while an empty quoted token or a shortcut path first does not, even with a switch after
  // it.
  const std::pair<const char*, bool> cases[] = {
      {"/?", true},
      {"-?", true},
      {"/simple a.txt", true},
      {"/SIMPLE", true},  // then an error about the missing file, not the window
      {" -Web a.htm", true},
      {"/database a.txt", true},
      {"\"/web\" a.htm", true},
      {"", false},
      {"\"C:\\Documents and Settings\\me\\Desktop\\App.lnk\"", false},
      {"C:\\Links\\App.lnk /web", false},
      {"/simplest a.txt", true},
      {"/simpel r.txt", true},
      {"-x", true},
      {"/fields:Version /web a.htm", true},
      {"/ web", true},
      {"web a.htm", false},
      {"\"\" /web a.htm", false},
  };
  for (const auto& [line, isReport] : cases) EXPECT_EQ(isReport, IsReportCommandLine(line)) << line;
}

TEST(ReportCommandLine, ReportsWithTheirOptions) {
  // Expected parse of one line: fields lists column indices in the order the titles are named,
  // separator defaults to tab, and titles is matched against fieldTitles.
  struct Case {
    const char* line;
    ReportCommandKind kind;
    std::string file;
    bool longFormat;
    std::vector<int> fields;
    char separator;
    bool titles;
  } cases[] = {
      {"/simple out.txt", ReportCommandKind::Simple, "out.txt", false, {}, '\t', false},
      {"-simple out.txt -LONG", ReportCommandKind::Simple, "out.txt", true, {}, '\t', false},
      {"/simple /long \"C:\\a b\\r.txt\"",
       ReportCommandKind::Simple,
       "C:\\a b\\r.txt",
       true,
       {},
       '\t',
       false},
      {"/web r.htm", ReportCommandKind::Web, "r.htm", false, {}, '\t', false},
      {"/Web r.htm /fields:\"Install Directory, version ,PUBLISHER\"",
       ReportCommandKind::Web,
       "r.htm",
       false,
       {9, 1, 2},
       '\t',
       false},
      {"/web r.htm \"/fields:Version,Application Name,Readme\"",  // the name column is always first
       ReportCommandKind::Web,
       "r.htm",
       false,
       {1, 8},
       '\t',
       false},
      {"/web r.htm \"/fields:Application Name\"", ReportCommandKind::Web, "r.htm", false, {}, '\t', false},
      {"/database d.txt", ReportCommandKind::Database, "d.txt", false, {}, '\t', false},
      {"/database d.txt /separator:comma /titles \"/fields:Help Telephone,Online Support\"",
       ReportCommandKind::Database,
       "d.txt",
       false,
       {4, 7},
       ',',
       true},
      {"/database /separator:Semicolon d.txt", ReportCommandKind::Database, "d.txt", false, {}, ';', false},
      {"/database d.txt -separator:TAB", ReportCommandKind::Database, "d.txt", false, {}, '\t', false},
      {"/database .\\-dash.txt", ReportCommandKind::Database, ".\\-dash.txt", false, {}, '\t', false},
  };
  for (const Case& c : cases) {
    const ReportCommand command = ParseReportCommandLine(c.line);
    // The parser's error text is streamed with a wrong kind, so a line that failed to parse says
    // why.
    EXPECT_EQ(c.kind, command.kind) << c.line << ": " << command.error;
    EXPECT_EQ(c.file, command.file) << c.line;
    EXPECT_EQ(c.longFormat, command.longFormat) << c.line;
    EXPECT_EQ(c.fields, command.fields) << c.line;
    EXPECT_EQ(c.separator, command.separator) << c.line;
    EXPECT_EQ(c.titles, command.fieldTitles) << c.line;
  }
}

TEST(ReportCommandLine, AllTenFieldsByTitle) {
  const ReportCommand command = ParseReportCommandLine(
      "/web r.htm \"/fields:Comments,Contact,Help Link,Help Telephone,Install Directory,Online Support,"
      "Publisher,Readme,Uninstall String,Version\"");
  // The indices follow the order the titles are named, not their own order: Comments, named first,
  // gives 5 and Uninstall String, named ninth, gives 0, so all ten indices 0 to 9 appear once
  // each.
  EXPECT_EQ((std::vector<int>{5, 3, 6, 4, 9, 7, 2, 8, 0, 1}), command.fields) << command.error;
}

TEST(ReportCommandLine, UsageWhereverAskedFor) {
  // A /? anywhere wins over everything else on the line, even over an unknown switch after it, as
  // in "/web /? /nonsense".
  for (const char* line : {"/?", "-?", "/simple out.txt /?", "/web /? /nonsense"})
    EXPECT_EQ(ReportCommandKind::Usage, ParseReportCommandLine(line).kind) << line;
  const std::string usage = ReportCommandUsage();
  // The database line wraps onto a second line indented 16 spaces so its options line up under the
  // first.
  EXPECT_NE(std::string::npos, usage.find("/database <file> [/fields:<titles>]\r\n"
                                          "                [/separator:tab|comma|semicolon] [/titles]"));
  EXPECT_EQ("\r\n", usage.substr(usage.size() - 2));
}

TEST(ReportCommandLine, BadCommandLinesSayWhatIsWrong) {
  // The trimming seen in ReportsWithTheirOptions stops at the ends: "Help  Link" with two inner
  // spaces is unknown. Duplicates compare without case and are reported in the second spelling. An
  // empty quoted file counts as no file.
  const std::pair<const char*, const char*> cases[] = {
      {"/simple", "No report file is named."},
      {"/web \"\"", "No report file is named."},
      {"/simple a.txt b.txt", "More than one report file is named: \"a.txt\" and \"b.txt\"."},
      {"/simple a.txt /verbose", "Unknown switch \"/verbose\"."},
      {"/simple a.txt /", "Unknown switch \"/\"."},
      {"/simple a.txt /web b.htm", "Only one report can be written at a time: \"/web\" follows \"/simple\"."},
      {"/simple a.txt /fields:Version", "The switch \"/fields\" does not belong to the simple report."},
      {"/web a.htm -long", "The switch \"-long\" does not belong to the web report."},
      {"/web a.htm /titles", "The switch \"/titles\" does not belong to the web report."},
      {"/web a.htm /separator:comma", "The switch \"/separator\" does not belong to the web report."},
      {"/database a.txt /long", "The switch \"/long\" does not belong to the database report."},
      {"/simple a.txt /long /long", "The switch \"/long\" is given twice."},
      {"/database a.txt /separator:tab /separator:comma", "The switch \"/separator\" is given twice."},
      {"/simple a.txt /long:yes", "The switch \"/long\" takes no value."},
      {"/database a.txt /titles:", "The switch \"/titles\" takes no value."},
      {"/web a.htm /fields", "The switch \"/fields\" needs field titles, as in /fields:Version,Publisher."},
      {"/web a.htm \"/fields: \"",
       "The switch \"/fields\" needs field titles, as in /fields:Version,Publisher."},
      {"/database a.txt /separator:", "The switch \"/separator\" needs a value: tab, comma or semicolon."},
      {"/database a.txt /separator:pipe", "Unknown separator \"pipe\": use tab, comma or semicolon."},
      {"/web a.htm /fields:Versoin", "Unknown field title \"Versoin\"."},
      {"/web a.htm \"/fields:Version, Help  Link\"", "Unknown field title \"Help  Link\"."},
      {"/web a.htm /fields:Version,,Publisher", "An empty field title is named in /fields."},
      {"/web a.htm /fields:Version,", "An empty field title is named in /fields."},
      {"/web a.htm /fields:Version,VERSION", "The field \"VERSION\" is named twice."},
      {"/web a.htm \"/fields:Application Name,application name\"",
       "The field \"application name\" is named twice."},
      {"C:\\Links\\App.lnk", "The command line asks for no report."},
      {"/simpel r.txt", "Unknown switch \"/simpel\"."},
      {"-x", "Unknown switch \"-x\"."},
      {"/ web", "Unknown switch \"/\"."},
      {"/Fields:Version /web a.htm",
       "The switch \"/Fields\" comes after the report switch: /simple, /web or /database first."},
  };
  for (const auto& [line, error] : cases) {
    const ReportCommand command = ParseReportCommandLine(line);
    EXPECT_EQ(ReportCommandKind::Invalid, command.kind) << line;
    EXPECT_EQ(error, command.error) << line;
  }
  // Only a first switch that is no verb at all gets the whole usage; a report's mistakes its own.
  for (const char* line : {"/uninstal Granary", "/simpel r.txt", "-x"})
    EXPECT_TRUE(ParseReportCommandLine(line).unknownVerb) << line;
  // A known verb first, or a report option such as /Fields first, keeps unknownVerb false, so only
  // that report's usage follows the error.
  for (const char* line : {"/simple", "/simple a.txt /verbose", "/Fields:Version /web a.htm"})
    EXPECT_FALSE(ParseReportCommandLine(line).unknownVerb) << line;
}

// One usage for every verb: every line fits a console of 80 columns, scripts are pointed to the
// console companion, and only /quiet promises no questions.
TEST(ReportCommandLine, TheWholeUsageFitsAConsoleAndNamesTheCompanion) {
  const std::string& usage = CommandLineUsage();
  std::size_t start = 0;
  // Walks the usage one CR LF line at a time; a final line without CR LF fails the assertion
  // instead of being skipped.
  while (start < usage.size()) {
    const std::size_t end = usage.find("\r\n", start);
    ASSERT_NE(std::string::npos, end) << "every line ends with CR LF";
    // end - start excludes the CR LF, so a line of at most 79 characters leaves the 80th column
    // free and the console does not wrap it.
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    // A bare LF inside a line would start a new console line that this length check never
    // measures.
    EXPECT_EQ(std::string::npos, usage.substr(start, end - start).find('\n'));
    start = end + 2;
  }
  EXPECT_NE(std::string::npos, usage.find("Reverezaviv.com: it waits"));
  for (const char* verb : {"/simple", "/web", "/database", "/leftovers", "/uninstall", "/restore", "/export"})
    EXPECT_NE(std::string::npos, usage.find("Reverezaviv.exe " + std::string(verb))) << verb;
  EXPECT_EQ(std::string::npos, usage.find("Removes programs without questions"));
  // find returns the first occurrence, so the phrase must first appear 12 characters into "/quiet
  // without questions", which is "/quiet" and six spaces; no earlier option text may promise it.
  const std::size_t promise = usage.find("without questions");
  ASSERT_NE(std::string::npos, promise);
  EXPECT_EQ(promise, usage.find("/quiet      without questions") + 12);
}
