/*
 * Parses a /trace command line into a TraceCommand and formats the lines the trace run prints. The
 * parser splits the arguments, requires /trace first, and lets a usage switch anywhere win over
 * any other error. Each later argument is then either the one installer or one of /args, /timeout
 * and /log, each allowed once. Any problem returns an Invalid command carrying one sentence. The
 * output lines turn tabs and line breaks inside names into blanks, so each line keeps its three
 * fields.
 */
#include "app/trace_command_line.h"

#include "app/command_line_split.h"
#include "app/command_line_switch.h"
#include "app/report_command_line.h"
#include "catalogue/text_rules.h"

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// kind keeps its default, Invalid, so only error needs setting.
TraceCommand Invalid(std::string reason) {
  TraceCommand command;
  command.error = std::move(reason);
  return command;
}

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return line;
}

}  // namespace

bool IsTraceCommandLine(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  // Only the first argument decides; /trace anywhere else does not make a trace command line.
  return !arguments.empty() && CommandLine_IsNamedSwitch(arguments.front(), "trace");
}

TraceCommand ParseTraceCommandLine(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  if (arguments.empty() || !CommandLine_IsNamedSwitch(arguments.front(), "trace"))
    return Invalid("The command line does not start with /trace.");
  // This runs before any other check, so "/trace /bogus /?" gives usage, not an unknown-switch
  // error.
  for (const std::string& argument : arguments) {
    if (CommandLine_IsUsageSwitch(argument)) {
      TraceCommand usage;
      usage.kind = TraceCommandKind::Usage;
      return usage;
    }
  }
  TraceCommand command;
  command.kind = TraceCommandKind::Trace;
  bool haveArgs = false, haveTimeout = false, haveLog = false;
  // Starts at 1 to skip the leading /trace switch.
  for (std::size_t a = 1; a < arguments.size(); ++a) {
    const std::string& argument = arguments[a];
    if (!CommandLine_IsSwitch(argument)) {
      if (!command.installer.empty())
        return Invalid("More than one installer is named: " + Quoted(command.installer) + " and " +
                       Quoted(argument) + "; put a name with blanks in double quotes.");
      // An argument of only blanks is refused, since it names no file.
      if (!STR_HasVisibleCharsA(argument.c_str())) return Invalid("An empty name names no installer.");
      command.installer = argument;
      continue;
    }
    const CommandLineSwitch s = CommandLine_SplitSwitch(argument);
    // The switch as typed, prefix included, so "-TimeOut:45" is echoed in errors as "-TimeOut".
    const std::string name = argument.substr(0, 1 + s.name.size());
    bool* given = nullptr;
    if (STR_EqualNoCase(s.name, "args")) {
      given = &haveArgs;
    } else if (STR_EqualNoCase(s.name, "timeout")) {
      given = &haveTimeout;
    } else if (STR_EqualNoCase(s.name, "log")) {
      given = &haveLog;
    } else if (STR_EqualNoCase(s.name, "trace")) {
      return Invalid("The switch " + Quoted(name) + " is given twice.");
    } else {
      return Invalid("Unknown switch " + Quoted(argument) + ".");
    }
    if (*given) return Invalid("The switch " + Quoted(name) + " is given twice.");
    *given = true;
    if (given == &haveArgs) {
      // A value is required but may be empty: "/args:" passes an empty command line, while "/args"
      // alone is refused.
      if (!s.hasValue)
        return Invalid("The switch " + Quoted(name) + " needs the installer's command line, as in /args:/S.");
      command.arguments.assign(s.value);
    } else if (given == &haveTimeout) {
      // CommandLine_ParseMinutes writes timeoutMinutes directly; the milliseconds it also gives
      // are not used here.
      if (unsigned long milliseconds = 0;
          !CommandLine_ParseMinutes(s.value, &command.timeoutMinutes, &milliseconds))
        return Invalid("The switch " + Quoted(name) +
                       " needs a number of minutes above 0 and at most 10080, as in /timeout:45.");
    } else {
      // "/log" and "/log:" are refused alike, since both leave the value empty.
      if (s.value.empty())
        return Invalid("The switch " + Quoted(name) + " needs a file, as in /log:C:\\trace.log.");
      command.logFile.assign(s.value);
    }
  }
  // Switches alone are not enough; an installer must be named.
  if (command.installer.empty()) return Invalid("No installer is named.");
  return command;
}

std::string TraceEntryLine(const TraceRecord& entry) {
  // A root with no name is printed as HKLM.
  const char* root = Trace_RootName(entry.root);
  // A path of Software\X\App and a name "My\tApp" give "entry\tHKLM:Software\X\App\tMy App\r\n".
  return "entry\t" + std::string(root ? root : "HKLM") + ":" + OneLine(entry.path) + "\t" +
         OneLine(entry.name) + "\r\n";
}

std::string TraceFileLine(std::string_view path) { return "trace\t" + OneLine(path) + "\r\n"; }

const char* TraceCommandUsage() {
  return "Installs a program and records what it adds (a trace in the backups folder).\r\n"
         "\r\n"
         "Reverezaviv.exe /trace <installer> [/args:<text>] [/timeout:<minutes>]\r\n"
         "                [/log:<file>]\r\n"
         "\r\n"
         "  <installer>  a setup program, or a Windows Installer package (.msi), which\r\n"
         "               runs as MsiExec.exe /i <package>\r\n"
         "  /args        the installer's own command line: \"/args:/S /D=C:\\App\"\r\n"
         "  /timeout     how long to wait for the installer and what it starts (30\r\n"
         "               minutes); nothing is ever killed: at the limit the machine is\r\n"
         "               recorded as it is and the exit code is 4\r\n"
         "  /log         a file that gets a line before and after each step\r\n"
         "\r\n"
         "Prints entry<TAB><source>:<key><TAB><display name> for each uninstall entry\r\n"
         "that appeared, then trace<TAB><trace file>. Exit codes: 0 done, 1 the machine\r\n"
         "could not be recorded or the trace not written, 2 wrong command line, 4 the\r\n"
         "installer ended with another code than 0, 3010 or 1641, or ran past the limit\r\n"
         "(the trace is still written, with that result).\r\n";
}
