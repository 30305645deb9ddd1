/*
 * Splits the /export command line and sorts it into usage, an export of one backup to one file, or
 * one sentence of error. The first argument must be the export switch. After that, a usage switch
 * anywhere wins over every other error, and the remaining arguments must be exactly two non-blank
 * names that do not look like switches.
 */
#include "app/export_command_line.h"

#include <vector>

#include "app/command_line_split.h"
#include "app/command_line_switch.h"
#include "app/report_command_line.h"

namespace {

ExportCommand Invalid(std::string reason) {
  ExportCommand command;
  command.error = std::move(reason);
  return command;
}

}  // namespace

bool IsExportCommandLine(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  return !arguments.empty() && CommandLine_IsNamedSwitch(arguments.front(), "export");
}

ExportCommand ParseExportCommandLine(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  if (arguments.empty() || !CommandLine_IsNamedSwitch(arguments.front(), "export"))
    return Invalid("The command line does not start with /export.");
  // The scan includes the first argument and comes before any error check, so "/export /bogus /?"
  // still gives the usage.
  for (const std::string& argument : arguments) {
    if (CommandLine_IsUsageSwitch(argument)) {
      ExportCommand usage;
      usage.kind = ExportCommandKind::Usage;
      return usage;
    }
  }
  std::vector<std::string> names;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A one-character argument is never taken for a switch; it passes on as a name.
    if (argument.size() > 1 && CommandLine_IsSwitch(argument))
      return Invalid("Unknown switch \"" + argument + "\".");
    // A name made only of spaces and tabs, or an empty quoted name, is refused.
    if (argument.find_first_not_of(" \t") == std::string::npos)
      return Invalid("An empty name names no file.");
    names.push_back(argument);
  }
  // Three names, as when an unquoted path with a blank splits in two, give the second message; one
  // or none give the first.
  if (names.size() != 2)
    return Invalid(names.size() < 2 ? "/export needs the backup and the .reg file to write."
                                    : "/export takes one backup and one .reg file; put a name with blanks "
                                      "in double quotes.");
  ExportCommand command;
  command.kind = ExportCommandKind::Export;
  // The order is fixed: the first name is read as the backup and the second is written to.
  command.backup = names[0];
  command.target = names[1];
  return command;
}

const char* ExportCommandUsage() {
  return "Writes a backup as a .reg file, which regedit imports where this program is\r\n"
         "not installed.\r\n"
         "\r\n"
         "Reverezaviv.exe /export <backup file or set folder> <file.reg>\r\n"
         "\r\n"
         "  /export     writes an entry backup (.bak) or the registry keys and values of\r\n"
         "              a leftover set as a .reg file, replacing a file of that name;\r\n"
         "              importing it merges into the registry as it is then\r\n"
         "\r\n"
         "Exit codes of /export: 0 written, 1 the backup could not be read or the file\r\n"
         "not written, 2 wrong command line, 3 no such backup (also one that holds no\r\n"
         "registry items).\r\n";
}
