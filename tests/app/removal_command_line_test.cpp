/*
 * Tests for command-line parsing of the removal commands. IsRemovalCommandLine decides from the
 * line alone whether it is one of these commands. ParseRemovalCommandLine turns a line into a
 * RemovalCommand: a kind (Uninstall, Restore, Usage or Invalid), the named entries, the switches,
 * the time limit in minutes and milliseconds, a log file or backup, and an error text.
 * CommandLineUsage returns the help text. The checks assert exact values and exact messages, so
 * any change to wording or rounding must be made here too.
 */
#include "app/removal_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Only the first word counts, and it must be a whole verb after "/" or "-", in any case.
// "/uninstaller" and "/uninstall:App" are refused, and so is a verb later in the line. "/web"
// belongs to the other commands even though the help text lists it.
TEST(RemovalCommandLine, OnlyTheVerbsOrALoneHelpSwitchFirstAreOurs) {
  const std::pair<const char*, bool> cases[] = {
      {"/uninstall App", true},
      {"-UNINSTALL", true},
      {"/restore x.bak", true},
      {"/?", true},
      {"-?", true},
      {"/web a.htm", false},
      {"", false},
      {"App /uninstall", false},
      {"/uninstaller App", false},
      {"/uninstall:App", false},
      {"C:\\Links\\App.lnk", false},
  };
  for (const auto& [line, ours] : cases) EXPECT_EQ(ours, IsRemovalCommandLine(line)) << line;
}

// Without /timeout the limit is 30 minutes, which is 1,800,000 ms.
TEST(RemovalCommandLine, UninstallWithItsOptions) {
  struct Case {
    const char* line;
    std::vector<std::string> entries;
    bool quiet, leftovers;
    double minutes;
    // Minutes times 60000, rounded. For example, 0.123456 × 60000 = 7407.36, giving 7407, and
    // 0.0167 gives 1002. The largest limit accepted is 10080 minutes, which is 604,800,000 ms.
    unsigned long milliseconds;
    std::string log;
  } cases[] = {
      {"/uninstall \"Aurora Sketchpad\"", {"Aurora Sketchpad"}, false, false, 30, 1800000, ""},
      {"/uninstall A HKLM:B \"HKCU:C D\" /QUIET /leftovers",
       {"A", "HKLM:B", "HKCU:C D"},
       true,
       true,
       30,
       1800000,
       ""},
      {"-uninstall A -timeout:45 \"/log:C:\\Logs\\un install.txt\"",
       {"A"},
       false,
       false,
       45,
       2700000,
       "C:\\Logs\\un install.txt"},
      {"/uninstall A /timeout:0.05", {"A"}, false, false, 0.05, 3000, ""},
      // Minutes x 60000, rounded: one second is the least.
      {"/uninstall A /timeout:0.0167", {"A"}, false, false, 0.0167, 1002, ""},
      {"/uninstall A /timeout:0.01666", {"A"}, false, false, 0.01666, 1000, ""},
      {"/uninstall A /timeout:0.123456", {"A"}, false, false, 0.123456, 7407, ""},
      {"/uninstall A /timeout:10080", {"A"}, false, false, 10080, 604800000, ""},
      {"/uninstall /quiet A", {"A"}, true, false, 30, 1800000, ""},  // switches anywhere
  };
  for (const Case& c : cases) {
    const RemovalCommand command = ParseRemovalCommandLine(c.line);
    ASSERT_EQ(RemovalCommandKind::Uninstall, command.kind) << c.line << ": " << command.error;
    EXPECT_EQ(c.entries, command.entryTexts) << c.line;
    // Each entry text is parsed into one entry, so the two lists are the same length.
    EXPECT_EQ(c.entries.size(), command.entries.size()) << c.line;
    EXPECT_EQ(c.quiet, command.quiet) << c.line;
    EXPECT_EQ(c.leftovers, command.leftovers) << c.line;
    EXPECT_DOUBLE_EQ(c.minutes, command.timeoutMinutes) << c.line;
    EXPECT_EQ(c.milliseconds, command.timeoutMilliseconds) << c.line;
    EXPECT_EQ(c.log, command.logFile) << c.line;
  }
  // With the "HKLM64:" prefix the entry's source is kSourceMachine64, and its name keeps only what
  // follows the prefix.
  const RemovalCommand prefixed = ParseRemovalCommandLine("/uninstall HKLM64:{X}");
  ASSERT_EQ(1u, prefixed.entries.size());
  EXPECT_EQ(kSourceMachine64, prefixed.entries[0].source);
  EXPECT_EQ("{X}", prefixed.entries[0].name);
}

TEST(RemovalCommandLine, RestoreNamesOneBackup) {
  for (const auto& [line, backup] :
       {std::pair{"/restore C:\\b\\backup0001.bak", "C:\\b\\backup0001.bak"},
        std::pair{"-Restore \"C:\\b\\Aurora leftovers\"", "C:\\b\\Aurora leftovers"}}) {
    // The switch is accepted in any case, and the quotes around a backup path are dropped.
    const RemovalCommand command = ParseRemovalCommandLine(line);
    ASSERT_EQ(RemovalCommandKind::Restore, command.kind) << line << ": " << command.error;
    EXPECT_EQ(backup, command.backup);
  }
}

TEST(RemovalCommandLine, HelpAnywhereWins) {
  // "/?" gives Usage even after an unknown switch, which would otherwise make the line Invalid.
  for (const char* line : {"/?", "/uninstall /?", "/restore x /?", "/uninstall /bogus /?"})
    EXPECT_EQ(RemovalCommandKind::Usage, ParseRemovalCommandLine(line).kind) << line;
  const std::string& usage = CommandLineUsage();
  for (const char* verb : {"/simple", "/web", "/database", "/uninstall", "/restore", "/timeout", "/log"})
    EXPECT_NE(std::string::npos, usage.find(verb)) << verb;
}

TEST(RemovalCommandLine, WrongCommandLinesSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"/uninstall", "No program to uninstall is named."},
      {"/uninstall /quiet", "No program to uninstall is named."},
      {"/uninstall A /quiet /quiet", "The switch \"/quiet\" is given twice."},
      {"/uninstall A /quiet:yes", "The switch \"/quiet\" takes no value."},
      {"/uninstall A /silent", "Unknown switch \"/silent\"."},
      {"/uninstall A /restore", "Only one command can run at a time: \"/restore\" follows \"/uninstall\"."},
      {"/uninstall A /log:", "The switch \"/log\" needs a file, as in /log:C:\\uninstall.log."},
      {"/uninstall A HKLM:", "\"HKLM:\" names no key after HKLM:."},
      {"/uninstall \"\"", "An empty name names no program."},
      {"/restore", "No backup to restore is named."},
      {"/restore a b", "More than one backup is named: \"a\" and \"b\"."},
      {"/restore a /quiet", "Unknown switch \"/quiet\"."},
  };
  // Each line must be Invalid and carry exactly this message, including when a switch is repeated,
  // a second command is given, or there are too many backups.
  for (const auto& [line, error] : cases) {
    const RemovalCommand command = ParseRemovalCommandLine(line);
    EXPECT_EQ(RemovalCommandKind::Invalid, command.kind) << line;
    EXPECT_EQ(error, command.error) << line;
  }
  // Refused values are: empty, zero, negative, written with an exponent, above 10080, with a
  // suffix, malformed, or under one second. For example, 0.0166 × 60000 = 996 ms, which is too
  // short. Each error message must mention minutes.
  for (const char* timeout : {"/timeout:", "/timeout:0", "/timeout:-5", "/timeout:1e3", "/timeout:10081",
                              "/timeout:5m", "/timeout:.", "/timeout:1.2.3", "/timeout:0.000",
                              // below a second: the next uninstaller would start while this one runs
                              "/timeout:0.000001", "/timeout:0.0166", "/timeout:0.01"}) {
    const RemovalCommand command = ParseRemovalCommandLine(std::string("/uninstall A ") + timeout);
    EXPECT_EQ(RemovalCommandKind::Invalid, command.kind) << timeout;
    EXPECT_NE(std::string::npos, command.error.find("minutes")) << timeout;
  }
}
