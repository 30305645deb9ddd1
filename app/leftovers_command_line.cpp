/*
 * Parses /leftovers arguments into a LeftoversCommand, and words the listing, the refusal and the
 * usage. The parser walks the arguments after the switch once: it takes /remove wherever it
 * appears, rejects any other switch, and accepts exactly one entry name, which ParseEntryArgument
 * checks at once. valid is set only when every argument passed and a name was seen, so callers can
 * check it alone.
 */
#include "app/leftovers_command_line.h"

#include "app/command_line_split.h"
#include "app/command_line_switch.h"
#include "app/report_command_line.h"

namespace {

bool LooksLikeSwitch(std::string_view argument) {
  // A single character such as "-" counts as no switch and is taken as a name.
  return argument.size() > 1 && CommandLine_IsSwitch(argument);
}

}  // namespace

bool IsLeftoversCommandLine(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  return !arguments.empty() && CommandLine_IsNamedSwitch(arguments.front(), "leftovers");
}

LeftoversCommand ParseLeftoversCommandLine(std::string_view commandLine) {
  LeftoversCommand command;
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  if (arguments.empty() || !CommandLine_IsNamedSwitch(arguments.front(), "leftovers")) {
    command.error = "The command line does not start with /leftovers.";
    return command;
  }
  bool named = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Checked before LooksLikeSwitch so /remove is not refused as unknown; giving it twice changes
    // nothing.
    if (CommandLine_IsNamedSwitch(argument, "remove")) {
      command.remove = true;
    } else if (LooksLikeSwitch(argument)) {
      command.error = "Unknown switch " + argument + ".";
      return command;
    } else if (named) {
      command.error = "Only one program can be named; put a name with blanks in double quotes.";
      return command;
    } else {
      named = true;
      command.argument = argument;
      // ParseEntryArgument has already written the error sentence, and valid stays false.
      if (!ParseEntryArgument(argument, &command.entry, &command.error)) return command;
    }
  }
  // "/leftovers /remove" on its own ends here.
  if (!named) {
    command.error = "/leftovers needs the program: its display name or its uninstall key name.";
    return command;
  }
  command.valid = true;
  return command;
}

std::string LeftoversListing(const std::vector<LeftoverItem>& items) {
  std::string text;
  // No items give an empty string.
  for (const LeftoverItem& item : items) text += Leftover_Line(item) + "\r\n";
  return text;
}

std::string LeftoversStillInstalledMessage(const std::string& displayName) {
  return "\"" + displayName + "\" is still installed: uninstall it first.";
}

const char* LeftoversUsage() {
  return "Usage: Reverezaviv.exe /leftovers <entry> [/remove]\r\n"
         "  <entry>   a display name, or an uninstall key name as HKLM:<key>,\r\n"
         "            HKLM64:<key> or HKCU:<key>\r\n"
         "  /remove   move the checked items (marked x) into a leftover set, restorable\r\n"
         "            from the backups\r\n"
         "Each item found is printed as <mark><TAB><kind><TAB><item><TAB><why>.\r\n"
         "A program still installed has every item marked - and /remove refuses it.\r\n"
         "Exit codes: 0 done, 1 the list could not be read or a removal failed, 2 wrong\r\n"
         "command line, 3 no such entry, 4 the program is still installed (nothing\r\n"
         "removed).\r\n";
}
