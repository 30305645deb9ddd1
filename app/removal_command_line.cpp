#include "app/removal_command_line.h"

#include "app/command_line_split.h"
#include "app/command_line_switch.h"
#include "app/export_command_line.h"
#include "catalogue/text_rules.h"
#include "app/leftovers_command_line.h"
#include "app/report_command_line.h"

namespace {

RemovalCommandKind VerbKind(std::string_view argument) {
  if (!CommandLine_IsSwitch(argument)) return RemovalCommandKind::Invalid;
  if (CommandLine_IsUsageSwitch(argument)) return RemovalCommandKind::Usage;
  const CommandLineSwitch s = CommandLine_SplitSwitch(argument);
  if (s.hasValue) return RemovalCommandKind::Invalid;
  if (STR_EqualNoCase(s.name, "uninstall")) return RemovalCommandKind::Uninstall;
  if (STR_EqualNoCase(s.name, "restore")) return RemovalCommandKind::Restore;
  return RemovalCommandKind::Invalid;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

RemovalCommand Invalid(std::string reason) {
  RemovalCommand command;
  command.kind = RemovalCommandKind::Invalid;
  command.error = std::move(reason);
  return command;
}

// Minutes as digits with an optional decimal fraction; no sign, no exponent, nothing else.
bool ParseMinutes(std::string_view text, double* minutes) {
  if (text.empty() || text.size() > 16) return false;
  double value = 0, scale = 0;
  bool digits = false;
  for (char c : text) {
    if (c == '.' && scale == 0) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        scale /= 10;
        value += (c - '0') * scale;
      }
    } else {
      return false;
    }
  }
  if (!digits || value <= 0 || value > kMaxTimeoutMinutes) return false;
  *minutes = value;
  return true;
}

RemovalCommand ParseUninstall(const std::vector<std::string>& arguments) {
  RemovalCommand command;
  command.kind = RemovalCommandKind::Uninstall;
  bool haveQuiet = false, haveLeftovers = false, haveTimeout = false, haveLog = false;
  for (std::size_t a = 1; a < arguments.size(); ++a) {
    const std::string& argument = arguments[a];
    if (!CommandLine_IsSwitch(argument)) {
      EntryArgument entry;
      std::string error;
      if (!ParseEntryArgument(argument, &entry, &error)) return Invalid(error);
      command.entryTexts.push_back(argument);
      command.entries.push_back(entry);
      continue;
    }
    const CommandLineSwitch s = CommandLine_SplitSwitch(argument);
    const std::string name = argument.substr(0, 1 + s.name.size());
    bool* given = nullptr;
    bool takesValue = false;
    if (STR_EqualNoCase(s.name, "quiet")) {
      given = &haveQuiet;
    } else if (STR_EqualNoCase(s.name, "leftovers")) {
      given = &haveLeftovers;
    } else if (STR_EqualNoCase(s.name, "timeout")) {
      given = &haveTimeout, takesValue = true;
    } else if (STR_EqualNoCase(s.name, "log")) {
      given = &haveLog, takesValue = true;
    } else if (VerbKind(argument) != RemovalCommandKind::Invalid) {
      return Invalid("Only one command can run at a time: " + Quoted(argument) + " follows " +
                     Quoted(arguments[0]) + ".");
    } else {
      return Invalid("Unknown switch " + Quoted(argument) + ".");
    }
    if (*given) return Invalid("The switch " + Quoted(name) + " is given twice.");
    *given = true;
    if (!takesValue && s.hasValue) return Invalid("The switch " + Quoted(name) + " takes no value.");
    if (given == &haveQuiet) command.quiet = true;
    if (given == &haveLeftovers) command.leftovers = true;
    if (given == &haveTimeout && !ParseMinutes(s.value, &command.timeoutMinutes))
      return Invalid("The switch " + Quoted(name) +
                     " needs a number of minutes above 0 and at most 10080, as in /timeout:45.");
    if (given == &haveLog) {
      if (s.value.empty())
        return Invalid("The switch " + Quoted(name) + " needs a file, as in /log:C:\\uninstall.log.");
      command.logFile.assign(s.value);
    }
  }
  if (command.entries.empty()) return Invalid("No program to uninstall is named.");
  return command;
}

RemovalCommand ParseRestore(const std::vector<std::string>& arguments) {
  RemovalCommand command;
  command.kind = RemovalCommandKind::Restore;
  for (std::size_t a = 1; a < arguments.size(); ++a) {
    const std::string& argument = arguments[a];
    if (CommandLine_IsSwitch(argument)) {
      if (VerbKind(argument) != RemovalCommandKind::Invalid)
        return Invalid("Only one command can run at a time: " + Quoted(argument) + " follows " +
                       Quoted(arguments[0]) + ".");
      return Invalid("Unknown switch " + Quoted(argument) + ".");
    }
    if (!command.backup.empty())
      return Invalid("More than one backup is named: " + Quoted(command.backup) + " and " + Quoted(argument) +
                     ".");
    if (argument.empty() || !STR_HasVisibleCharsA(argument.c_str()))
      return Invalid("An empty name names no backup.");
    command.backup = argument;
  }
  if (command.backup.empty()) return Invalid("No backup to restore is named.");
  return command;
}

}  // namespace

bool IsRemovalCommandLine(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  return !arguments.empty() && VerbKind(arguments[0]) != RemovalCommandKind::Invalid;
}

RemovalCommand ParseRemovalCommandLine(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  if (arguments.empty() || VerbKind(arguments[0]) == RemovalCommandKind::Invalid)
    return Invalid("The command line asks for no removal or restore.");
  for (const std::string& argument : arguments) {
    if (CommandLine_IsUsageSwitch(argument)) {
      RemovalCommand usage;
      usage.kind = RemovalCommandKind::Usage;
      return usage;
    }
  }
  return VerbKind(arguments[0]) == RemovalCommandKind::Uninstall ? ParseUninstall(arguments)
                                                                 : ParseRestore(arguments);
}

const std::string& CommandLineUsage() {
  static const std::string usage = std::string(ReportCommandUsage()) + "\r\n" + LeftoversUsage() + "\r\n" +
                                   RemovalCommandUsage() + "\r\n" + ExportCommandUsage();
  return usage;
}

const char* RemovalCommandUsage() {
  return "Removes programs without questions, or restores what was removed.\r\n"
         "\r\n"
         "Reverezaviv.exe /uninstall <entry> [<entry>...] [/quiet] [/leftovers] [/timeout:<minutes>] "
         "[/log:<file>]\r\n"
         "Reverezaviv.exe /restore <file or folder>\r\n"
         "\r\n"
         "  <entry>     a display name, or a key name of the uninstall list, optionally with the key it\r\n"
         "              is in: HKLM:<key>, HKLM64:<key> (64-bit view) or HKCU:<key> (current user)\r\n"
         "  /quiet      runs the entry's QuietUninstallString, or MsiExec.exe /X{code} /qn for a\r\n"
         "              Windows Installer entry; an entry with neither is reported, not run\r\n"
         "  /leftovers  removes the checked leftovers of each removed program into a leftover set\r\n"
         "              (when that fails, all of it is put back and the exit code is 4)\r\n"
         "  /timeout    how long to wait for each uninstaller and what it starts (30 minutes);\r\n"
         "              nothing is ever killed: at the limit the entry counts as failed\r\n"
         "  /log        a copy of the journal (uninstall-journal.txt in the backups folder)\r\n"
         "  /restore    restores an entry backup (.bak) or a leftover set folder; an existing entry\r\n"
         "              is backed up first, then restored over\r\n"
         "\r\n"
         "Each entry gives one line: <result><TAB><entry><TAB><detail>, result one of removed,\r\n"
         "remained, failed, not-found, no-quiet-way. Exit codes of /uninstall: 0 all removed,\r\n"
         "1 the list could not be read or the journal not written, 2 the command line is wrong,\r\n"
         "3 an entry was not found, 4 an uninstaller failed or timed out or its entry remained,\r\n"
         "5 an entry had no quiet way (the highest of those that apply). Exit codes of /restore:\r\n"
         "0 restored, 1 failed (nothing half-restored is left), 2 wrong command line, 3 no such backup.\r\n"
         "\r\n"
         "Example: Reverezaviv.com /uninstall \"Aurora Sketchpad\" "
         "HKLM:{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0} "
         "/quiet /timeout:45\r\n";
}
