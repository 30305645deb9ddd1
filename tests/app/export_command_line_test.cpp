/*
 * Tests the parser of the /export verb. IsExportCommandLine decides whether a line is the verb at
 * all. ParseExportCommandLine then returns a kind (Export, Invalid or Usage), the backup and
 * target paths, and an error text. The cases cover quoting, an upper-case switch with a dash, and
 * non-ASCII names. A help switch anywhere on the line turns the result into Usage, even where the
 * line would otherwise be invalid.
 */
#include "app/export_command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "app/removal_command_line.h"

namespace {

TEST(ExportCommandLine, NamesOneBackupAndOneFile) {
  const struct {
    const char* line;
    const char* backup;
    const char* target;
  } cases[] = {
      {"/export C:\\b\\backup0003.bak C:\\out\\aurora.reg", "C:\\b\\backup0003.bak", "C:\\out\\aurora.reg"},
      {"-EXPORT \"C:\\b\\leftovers0001\" \"C:\\my files\\α.reg\"", "C:\\b\\leftovers0001",
       "C:\\my files\\α.reg"},
  };
  // Each line passes the IsExportCommandLine gate before it is parsed. The ASSERT ends the case
  // early and prints the parser's error when the kind is not Export.
  for (const auto& c : cases) {
    ASSERT_TRUE(IsExportCommandLine(c.line)) << c.line;
    const ExportCommand command = ParseExportCommandLine(c.line);
    ASSERT_EQ(ExportCommandKind::Export, command.kind) << c.line << ": " << command.error;
    EXPECT_EQ(c.backup, command.backup);
    EXPECT_EQ(c.target, command.target);
  }
  // "/exports" is refused, so the switch must match as a whole word and not as a prefix. A path
  // merely containing "export" is not the verb either.
  EXPECT_FALSE(IsExportCommandLine("/exports a b"));
  EXPECT_FALSE(IsExportCommandLine("/restore a"));
  EXPECT_FALSE(IsExportCommandLine("C:\\export.lnk"));
}

TEST(ExportCommandLine, WrongLinesSayWhatIsWrongAndHelpWins) {
  const std::pair<const char*, const char*> cases[] = {
      {"/export", "/export needs the backup and the .reg file to write."},
      {"/export a.bak", "/export needs the backup and the .reg file to write."},
      {"/export a.bak b.reg c.reg",
       "/export takes one backup and one .reg file; put a name with blanks in double quotes."},
      {"/export a.bak /quiet b.reg", "Unknown switch \"/quiet\"."},
      {"/export a.bak b.reg /restore", "Unknown switch \"/restore\"."},
      {"/export \"\" b.reg", "An empty name names no file."},
      {"/export a.bak \"  \"", "An empty name names no file."},
  };
  // The error texts are compared whole, so any change to a message must be made in these strings
  // as well.
  for (const auto& [line, error] : cases) {
    const ExportCommand command = ParseExportCommandLine(line);
    EXPECT_EQ(ExportCommandKind::Invalid, command.kind) << line;
    EXPECT_EQ(error, command.error) << line;
  }
  // "/export /bogus /?" still gives Usage: help is checked ahead of the unknown-switch error.
  for (const char* line : {"/export /?", "/export a.bak b.reg -?", "/export /bogus /?"})
    EXPECT_EQ(ExportCommandKind::Usage, ParseExportCommandLine(line).kind) << line;
  // The export help must appear inside the combined usage text.
  EXPECT_NE(std::string::npos, CommandLineUsage().find(ExportCommandUsage())) << "the help of every verb";
}

}  // namespace
