/*
 * Turns the text of a /uninstall or /restore command line into a RemovalCommand without running
 * anything. The text is split into arguments, and the first must be a verb. A usage switch
 * anywhere wins over everything else. Otherwise ParseUninstall or ParseRestore walks the arguments
 * after the verb and stops at the first problem, returning an Invalid command with a one-sentence
 * error. The file also builds the combined help text of every command line.
 */
#include "app/removal_command_line.h"

#include "app/command_line_split.h"
#include "app/command_line_switch.h"
#include "app/export_command_line.h"
#include "catalogue/text_rules.h"
#include "app/leftovers_command_line.h"
#include "app/report_command_line.h"
#include "app/trace_command_line.h"

namespace {

// Sorts one argument by verb. A switch that carries a value, such as "/uninstall:x", is Invalid,
// and so is any other name. The usage switch is tested before the switch is split, so a usage
// switch with a value still counts as Usage. Names compare without case.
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

// Only kind and error are set; every other field keeps its default.
RemovalCommand Invalid(std::string reason) {
  RemovalCommand command;
  command.kind = RemovalCommandKind::Invalid;
  command.error = std::move(reason);
  return command;
}

// Index 0 is the verb, so the walk starts at 1. Each non-switch token is an entry. Its typed text
// and its parsed form are pushed together, so entryTexts and entries keep the same length and
// order. Each of the four switches may appear once, and the have* flags catch repeats.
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
    // The switch as typed, up to the end of its name, keeping its one-character prefix and its
    // case. For "-Timeout:45" this is "-Timeout", so errors quote what the user wrote.
    const std::string name = argument.substr(0, 1 + s.name.size());
    // Points at the flag of the matched switch. The steps below tell the switches apart by
    // comparing this pointer.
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
    // The repeat check comes before the value checks, so "/quiet /quiet:1" is reported as given
    // twice, not as taking no value.
    if (*given) return Invalid("The switch " + Quoted(name) + " is given twice.");
    *given = true;
    if (!takesValue && s.hasValue) return Invalid("The switch " + Quoted(name) + " takes no value.");
    if (given == &haveQuiet) command.quiet = true;
    if (given == &haveLeftovers) command.leftovers = true;
    // CommandLine_ParseMinutes fills both the minutes kept for texts and the millisecond limit.
    // When it fails, the error quotes the accepted range.
    if (given == &haveTimeout &&
        !CommandLine_ParseMinutes(s.value, &command.timeoutMinutes, &command.timeoutMilliseconds))
      return Invalid("The switch " + Quoted(name) +
                     " needs a number of minutes from 0.0167 (one second) to 10080, as in /timeout:45.");
    if (given == &haveLog) {
      // Both "/log" and "/log:" arrive here with an empty value and are rejected.
      if (s.value.empty())
        return Invalid("The switch " + Quoted(name) + " needs a file, as in /log:C:\\uninstall.log.");
      command.logFile.assign(s.value);
    }
  }
  // Checked after the loop, so switches alone, as in "/uninstall /quiet", end here.
  if (command.entries.empty()) return Invalid("No program to uninstall is named.");
  return command;
}

// /restore has no options, so every switch after the verb is an error. Exactly one non-switch
// token must name the backup.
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
    // This duplicate test comes before the empty test, so a blank second name is reported as a
    // second backup.
    if (!command.backup.empty())
      return Invalid("More than one backup is named: " + Quoted(command.backup) + " and " + Quoted(argument) +
                     ".");
    // A name made only of characters that STR_HasVisibleCharsA does not count is rejected like an
    // empty one.
    if (argument.empty() || !STR_HasVisibleCharsA(argument.c_str()))
      return Invalid("An empty name names no backup.");
    command.backup = argument;
  }
  if (command.backup.empty()) return Invalid("No backup to restore is named.");
  return command;
}

}  // namespace

// Also true when the first argument is the usage switch, because VerbKind returns Usage for it.
bool IsRemovalCommandLine(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  return !arguments.empty() && VerbKind(arguments[0]) != RemovalCommandKind::Invalid;
}

RemovalCommand ParseRemovalCommandLine(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  if (arguments.empty() || VerbKind(arguments[0]) == RemovalCommandKind::Invalid)
    return Invalid("The command line asks for no removal or restore.");
  // The usage switch wins wherever it stands, even after errors. "/uninstall /bogus /?" therefore
  // shows the help rather than an unknown-switch error.
  for (const std::string& argument : arguments) {
    if (CommandLine_IsUsageSwitch(argument)) {
      RemovalCommand usage;
      usage.kind = RemovalCommandKind::Usage;
      return usage;
    }
  }
  // A usage switch at index 0 was already caught by the loop above, so only Uninstall or Restore
  // reach this choice.
  return VerbKind(arguments[0]) == RemovalCommandKind::Uninstall ? ParseUninstall(arguments)
                                                                 : ParseRestore(arguments);
}

// A function-local static, built once on the first call. The sections are joined by an empty CR LF
// line.
const std::string& CommandLineUsage() {
  static const std::string usage =
      std::string(
          "From a console or a script call Reverezaviv.com: it waits for the command and\r\n"
          "returns its exit code, which Reverezaviv.exe alone does not.\r\n\r\n") +
      ReportCommandUsage() + "\r\n" + LeftoversUsage() + "\r\n" + RemovalCommandUsage() + "\r\n" +
      ExportCommandUsage() + "\r\n" + TraceCommandUsage();
  return usage;
}

// A string literal with static storage, so callers may keep the pointer.
const char* RemovalCommandUsage() {
  return "Removes programs, or restores what was removed. Without /quiet each program's\r\n"
         "own uninstaller runs as it would from the window, with its questions.\r\n"
         "\r\n"
         "Reverezaviv.exe /uninstall <entry> [<entry>...] [/quiet] [/leftovers]\r\n"
         "                [/timeout:<minutes>] [/log:<file>]\r\n"
         "Reverezaviv.exe /restore <file or folder>\r\n"
         "\r\n"
         "  <entry>     a display name, or a key name of the uninstall list, optionally\r\n"
         "              with the key it is in: HKLM:<key>, HKLM64:<key> (64-bit view)\r\n"
         "              or HKCU:<key> (current user)\r\n"
         "  /quiet      without questions: runs the entry's QuietUninstallString, or\r\n"
         "              MsiExec.exe /X{code} /qn /norestart (from the system folder)\r\n"
         "              for a Windows Installer entry; an entry with neither is\r\n"
         "              reported, not run\r\n"
         "  /leftovers  removes the checked leftovers of each removed program into a\r\n"
         "              leftover set (when that fails, all of it is put back and the\r\n"
         "              exit code is 4)\r\n"
         "  /timeout    how long to wait for each uninstaller and what it starts\r\n"
         "              (30 minutes, at least one second); nothing is ever killed: at\r\n"
         "              the limit the entry counts as removed if it is gone (its\r\n"
         "              leftovers are not searched), else as failed\r\n"
         "  /log        a copy of the journal (uninstall-journal.txt in the backups\r\n"
         "              folder)\r\n"
         "  /restore    restores an entry backup (.bak) or a leftover set folder; an\r\n"
         "              existing entry is backed up first, then restored over\r\n"
         "\r\n"
         "Each entry named gives one line: <result><TAB><entry><TAB><detail>, result one\r\n"
         "of removed, remained, failed, not-found, no-quiet-way, not-run; an entry named\r\n"
         "twice runs once. Exit codes of /uninstall: 0 all removed, 1 the list could not\r\n"
         "be read or the journal not written, 2 the command line is wrong, 3 an entry\r\n"
         "was not found, 4 an uninstaller failed or timed out or its entry remained, or\r\n"
         "its leftovers were not removed, 5 an entry had no quiet way (the highest of\r\n"
         "those that apply). Exit codes of /restore: 0 restored, 1 failed (nothing\r\n"
         "half-restored is left), 2 wrong command line, 3 no such backup.\r\n"
         "\r\n"
         "Example: Reverezaviv.com /uninstall \"Aurora Sketchpad\" /quiet /timeout:45\r\n";
}
