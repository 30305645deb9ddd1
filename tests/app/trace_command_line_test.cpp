/*
 * Tests the /trace verb. Parsing turns a command line into a TraceCommand: the installer, its
 * arguments, a timeout in minutes and a log file, or Usage, or Invalid with an error sentence. The
 * tests also check that entry and trace-file output lines cannot break across lines, and that the
 * usage text is laid out in CR LF lines of at most 79 columns.
 */
#include "app/trace_command_line.h"
#include "app/removal_command_line.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(TraceCommandLine, NamesTheInstallerItsArgumentsTheLimitAndTheLog) {
  // The verb must be the first word, with either a slash or a dash and in any case; a longer word
  // or a later /trace does not count.
  EXPECT_TRUE(IsTraceCommandLine("/trace setup.exe"));
  EXPECT_TRUE(IsTraceCommandLine("-TRACE"));
  EXPECT_FALSE(IsTraceCommandLine("/tracer setup.exe"));
  EXPECT_FALSE(IsTraceCommandLine("setup.exe /trace"));

  // A quoted switch keeps its blanks after the colon, switch names are matched in any case, and
  // the timeout may be fractional.
  const TraceCommand command = ParseTraceCommandLine(
      "-Trace \"C:\\Setups\\pipit setup.exe\" \"/args:/S /D=C:\\Program Files\\Pipit\" /TIMEOUT:0.5 "
      "\"-log:C:\\logs\\trace log.txt\"");
  ASSERT_EQ(TraceCommandKind::Trace, command.kind) << command.error;
  EXPECT_EQ("C:\\Setups\\pipit setup.exe", command.installer);
  EXPECT_EQ("/S /D=C:\\Program Files\\Pipit", command.arguments);
  EXPECT_DOUBLE_EQ(0.5, command.timeoutMinutes);
  EXPECT_EQ("C:\\logs\\trace log.txt", command.logFile);

  // An empty /args: is accepted as no arguments, unlike an empty /log:, which is an error; an
  // absent /timeout gives the default.
  const TraceCommand plain = ParseTraceCommandLine("/trace larkspur.msi /args:");
  ASSERT_EQ(TraceCommandKind::Trace, plain.kind) << plain.error;
  EXPECT_EQ("", plain.arguments);
  EXPECT_DOUBLE_EQ(kTraceDefaultTimeoutMinutes, plain.timeoutMinutes);
  EXPECT_EQ("", plain.logFile);
  // A help switch anywhere gives Usage, even after an unknown switch that would otherwise make the
  // line Invalid.
  for (const char* line : {"/trace /?", "/trace setup.exe -?", "/trace /bogus /?"})
    EXPECT_EQ(TraceCommandKind::Usage, ParseTraceCommandLine(line).kind) << line;
}

TEST(TraceCommandLine, WrongCommandLinesSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"/trace", "No installer is named."},
      {"/trace /args:/S", "No installer is named."},
      {"/trace \" \"", "An empty name names no installer."},
      {"/trace a.exe b.exe",
       "More than one installer is named: \"a.exe\" and \"b.exe\"; put a name with blanks in double quotes."},
      {"/trace a.exe /args", "The switch \"/args\" needs the installer's command line, as in /args:/S."},
      {"/trace a.exe /args:x /args:y", "The switch \"/args\" is given twice."},
      {"/trace a.exe /trace", "The switch \"/trace\" is given twice."},
      {"/trace a.exe /log:", "The switch \"/log\" needs a file, as in /log:C:\\trace.log."},
      {"/trace a.exe /quiet", "Unknown switch \"/quiet\"."},
      {"/trace a.exe /timeout:0",
       "The switch \"/timeout\" needs a number of minutes above 0 and at most 10080, as in /timeout:45."},
  };
  for (const auto& [line, error] : cases) {
    const TraceCommand command = ParseTraceCommandLine(line);
    EXPECT_EQ(TraceCommandKind::Invalid, command.kind) << line;
    EXPECT_EQ(error, command.error) << line;
  }
  // Only a plain decimal number within the range is accepted: an empty value, a sign, an exponent,
  // a unit, a lone dot, two dots and 10081 are each rejected.
  for (const char* timeout : {"/timeout:", "/timeout:-5", "/timeout:1e3", "/timeout:10081", "/timeout:5m",
                              "/timeout:.", "/timeout:1.2.3"})
    EXPECT_EQ(TraceCommandKind::Invalid, ParseTraceCommandLine(std::string("/trace a.exe ") + timeout).kind)
        << timeout;
}

TEST(TraceCommandLine, OutputLinesStayOneLineOfTheirFields) {
  TraceRecord entry;
  entry.kind = TraceRecordKind::kEntry;
  entry.root = kTraceHKLM64;
  entry.path = "{6D1A2B3C}";
  entry.name = "Larkspur\tNotes\r\n2";
  // A tab, a CR and an LF in the name each become one blank, so CR LF leaves two; the root is
  // written by its name before a colon and the key path.
  EXPECT_EQ("entry\tHKLM64:{6D1A2B3C}\tLarkspur Notes  2\r\n", TraceEntryLine(entry));
  entry.root = kTraceHKCU;
  entry.path = "Pipit";
  entry.name = "";
  // An empty name still ends in a tab, so every entry line has the same number of fields.
  EXPECT_EQ("entry\tHKCU:Pipit\t\r\n", TraceEntryLine(entry));
  EXPECT_EQ("trace\tC:\\App\\backups\\traces\\trace0000.txt\r\n",
            TraceFileLine("C:\\App\\backups\\traces\\trace0000.txt"));
}

TEST(TraceCommandLine, UsageFitsInSeventyNineColumns) {
  std::istringstream usage(TraceCommandUsage());
  std::string line;
  int lines = 0;
  while (std::getline(usage, line)) {
    ++lines;
    // getline splits on LF alone, so each line read keeps its CR; the width check leaves that CR
    // out.
    ASSERT_FALSE(line.empty()) << "every line ends in CR LF";
    EXPECT_EQ('\r', line.back()) << line;
    EXPECT_LE(line.size() - 1, 79u) << line;
  }
  EXPECT_GT(lines, 5);
}

TEST(TraceCommandLine, JoinsTheUsageOfEveryVerb) {
  EXPECT_NE(std::string::npos, CommandLineUsage().find("Reverezaviv.exe /trace <installer>"));
}
