/*
 * Turns a report command line into a ReportCommand. The text is split into Windows-style
 * arguments, and the first one must be a verb switch. The rest are walked once: the walk takes one
 * file name, and takes each option switch at most once and only under the verb it belongs to. The
 * first fault found returns at once as an Invalid command with a one-sentence reason, except that
 * /? anywhere wins before the verb is even checked. Field titles become the index of their entry
 * in CustomFieldNames, and separator names become characters.
 */
#include "app/report_command_line.h"

#include "app/command_line_split.h"
#include "app/command_line_switch.h"
#include "catalogue/text_rules.h"
#include "reports/report_fields.h"

namespace {

// Argument separators of Windows command lines; unlike the blanks of our texts, bytes above 127
// belong to names.
bool IsArgumentSeparator(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are stripped, and only at the two ends: "  Help Link " becomes "Help Link"
// with its inner blank kept.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsArgumentSeparator(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsArgumentSeparator(text.back())) text.remove_suffix(1);
  return text;
}

// Names the verb in error messages; it is reached only once the verb is known to be one of the
// three, so the default stands for the database report.
const char* ReportName(ReportCommandKind kind) {
  switch (kind) {
    case ReportCommandKind::Simple:
      return "simple report";
    case ReportCommandKind::Web:
      return "web report";
    default:
      return "database report";
  }
}

// The usage switch is tested first; anything that is not one of the three verbs comes back
// Invalid, which the parser uses to tell options and misspellings apart from verbs.
ReportCommandKind ReportSwitchKind(std::string_view argument) {
  if (CommandLine_IsUsageSwitch(argument)) return ReportCommandKind::Usage;
  if (CommandLine_IsNamedSwitch(argument, "simple")) return ReportCommandKind::Simple;
  if (CommandLine_IsNamedSwitch(argument, "web")) return ReportCommandKind::Web;
  if (CommandLine_IsNamedSwitch(argument, "database")) return ReportCommandKind::Database;
  return ReportCommandKind::Invalid;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

ReportCommand Invalid(std::string reason) {
  ReportCommand command;
  command.kind = ReportCommandKind::Invalid;
  command.error = std::move(reason);
  return command;
}

// The field numbers of a comma-separated list of titles; false with the reason in *error.
bool ParseFieldTitles(std::string_view list, std::vector<int>* fields, std::string* error) {
  // Application Name has no field number: it is only remembered, so naming it once adds nothing to
  // *fields and naming it a second time is an error.
  bool namedApplicationName = false;
  for (;;) {
    // With no comma left, substr takes the rest, so the last title goes through the same pass;
    // "Version,,Publisher" or a trailing comma yields an empty title and fails.
    const std::size_t comma = list.find(',');
    const std::string_view title = TrimBlanks(list.substr(0, comma));
    if (title.empty()) {
      *error = "An empty field title is named in /fields.";
      return false;
    }
    int field = -1;
    // The search does not stop at a match, so a title that matched several table entries would
    // take the last of them.
    for (int i = 0; i < kReportFieldCount; ++i)
      if (STR_EqualNoCase(title, CustomFieldNames[i])) field = i;
    bool twice = false;
    if (STR_EqualNoCase(title, kApplicationNameTitle)) {
      twice = namedApplicationName;
      namedApplicationName = true;  // always the first column anyway
    } else if (field < 0) {
      *error = "Unknown field title " + Quoted(title) + ".";
      return false;
    } else {
      // Repeats are checked against the numbers already chosen, so "Version,version" fails on its
      // second title.
      for (int chosen : *fields) twice = twice || chosen == field;
      if (!twice) fields->push_back(field);
    }
    if (twice) {
      *error = "The field " + Quoted(title) + " is named twice.";
      return false;
    }
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

// Matching ignores case and blanks around the name, so " Comma " gives ','; on no match *separator
// is left as it was and false is returned.
bool ParseSeparator(std::string_view name, char* separator) {
  const struct {
    const char* name;
    char character;
  } kSeparators[] = {{"tab", '\t'}, {"comma", ','}, {"semicolon", ';'}};
  for (const auto& s : kSeparators) {
    if (STR_EqualNoCase(TrimBlanks(name), s.name)) {
      *separator = s.character;
      return true;
    }
  }
  return false;
}

}  // namespace

// Only the first argument decides: a command line that starts with a file name, or is empty, is
// not a report command line.
bool IsReportCommandLine(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  return !arguments.empty() && CommandLine_IsSwitch(arguments[0]);
}

ReportCommand ParseReportCommandLine(std::string_view commandLine) {
  const std::vector<std::string> arguments = SplitCommandLineArguments(commandLine);
  if (arguments.empty() || !CommandLine_IsSwitch(arguments[0]))
    return Invalid("The command line asks for no report.");
  // /? is searched for among all arguments before anything else is checked, so "/web a.txt b.txt
  // /?" asks for the usage in spite of its two files.
  for (const std::string& argument : arguments) {
    if (CommandLine_IsUsageSwitch(argument)) {
      ReportCommand usage;
      usage.kind = ReportCommandKind::Usage;
      return usage;
    }
  }
  // A known option in first place gets a message about order; the substr keeps the leading '/' or
  // '-' and the name but drops any ":value", so "/fields:Version" is quoted as "/fields".
  if (ReportSwitchKind(arguments[0]) == ReportCommandKind::Invalid) {
    const std::string_view name = CommandLine_SplitSwitch(arguments[0]).name;
    for (const char* option : {"long", "fields", "separator", "titles"}) {
      if (STR_EqualNoCase(name, option))
        return Invalid("The switch " + Quoted(arguments[0].substr(0, 1 + name.size())) +
                       " comes after the report switch: /simple, /web or /database first.");
    }
    ReportCommand unknown = Invalid("Unknown switch " + Quoted(arguments[0]) + ".");
    // unknownVerb makes the caller show the whole usage text rather than the report usage alone.
    unknown.unknownVerb = true;
    return unknown;
  }

  ReportCommand command;
  command.kind = ReportSwitchKind(arguments[0]);
  // The web and database reports are tables and so take /fields; only the database report takes
  // /separator and /titles, and only the simple one takes /long.
  const bool database = command.kind == ReportCommandKind::Database;
  const bool table = database || command.kind == ReportCommandKind::Web;
  bool haveFile = false, haveLong = false, haveFields = false, haveSeparator = false, haveTitles = false;
  for (std::size_t a = 1; a < arguments.size(); ++a) {
    const std::string& argument = arguments[a];
    if (!CommandLine_IsSwitch(argument)) {
      if (haveFile)
        return Invalid("More than one report file is named: " + Quoted(command.file) + " and " +
                       Quoted(argument) + ".");
      command.file = argument;
      haveFile = true;
      continue;
    }
    const CommandLineSwitch s = CommandLine_SplitSwitch(argument);
    // given points at the seen-flag of the matched option; it is also how the steps below tell
    // which option this was.
    bool* given = nullptr;
    bool belongs = false, takesValue = false;
    if (STR_EqualNoCase(s.name, "long")) {
      given = &haveLong, belongs = command.kind == ReportCommandKind::Simple;
    } else if (STR_EqualNoCase(s.name, "fields")) {
      given = &haveFields, belongs = table, takesValue = true;
    } else if (STR_EqualNoCase(s.name, "separator")) {
      given = &haveSeparator, belongs = database, takesValue = true;
    } else if (STR_EqualNoCase(s.name, "titles")) {
      given = &haveTitles, belongs = database;
    } else if (ReportSwitchKind(argument) != ReportCommandKind::Invalid) {
      return Invalid("Only one report can be written at a time: " + Quoted(argument) + " follows " +
                     Quoted(arguments[0]) + ".");
    } else {
      return Invalid("Unknown switch " + Quoted(argument) + ".");
    }
    const std::string name = argument.substr(0, 1 + s.name.size());
    // Checks run in this order: wrong verb, then given twice, then a value where none is taken,
    // then a missing value.
    if (!belongs)
      return Invalid("The switch " + Quoted(name) + " does not belong to the " + ReportName(command.kind) +
                     ".");
    if (*given) return Invalid("The switch " + Quoted(name) + " is given twice.");
    *given = true;
    if (!takesValue && s.hasValue) return Invalid("The switch " + Quoted(name) + " takes no value.");
    // A value made only of blanks counts as none, the same as "/fields:" with nothing after the
    // colon.
    if (takesValue && TrimBlanks(s.value).empty()) {
      return Invalid(STR_EqualNoCase(s.name, "fields")
                         ? "The switch " + Quoted(name) +
                               " needs field titles, as in /fields:Version,Publisher."
                         : "The switch " + Quoted(name) + " needs a value: tab, comma or semicolon.");
    }
    if (given == &haveLong) command.longFormat = true;
    if (given == &haveTitles) command.fieldTitles = true;
    if (given == &haveFields) {
      std::string error;
      if (!ParseFieldTitles(s.value, &command.fields, &error)) return Invalid(error);
    }
    if (given == &haveSeparator && !ParseSeparator(s.value, &command.separator))
      return Invalid("Unknown separator " + Quoted(s.value) + ": use tab, comma or semicolon.");
  }
  // The file name may stand before, between or after the options, but it must be there.
  if (command.file.empty()) return Invalid("No report file is named.");
  return command;
}

const char* ReportCommandUsage() {
  return "Writes an audit report of the installed programs without opening the window.\r\n"
         "\r\n"
         "Reverezaviv.exe /simple <file> [/long]\r\n"
         "Reverezaviv.exe /web <file> [/fields:<titles>]\r\n"
         "Reverezaviv.exe /database <file> [/fields:<titles>]\r\n"
         "                [/separator:tab|comma|semicolon] [/titles]\r\n"
         "\r\n"
         "  /simple     a text file of the program names\r\n"
         "  /long       adds each program's uninstall command, and a warning when it\r\n"
         "              is missing\r\n"
         "  /web        an HTML page with the default header\r\n"
         "  /database   a delimited text file for spreadsheets and databases\r\n"
         "  /fields     the columns after Application Name, by title, separated by\r\n"
         "              commas: Uninstall String, Version, Publisher, Contact,\r\n"
         "              Help Telephone, Comments, Help Link, Online Support, Readme,\r\n"
         "              Install Directory\r\n"
         "  /separator  the field separator of the database report (tab when not given)\r\n"
         "  /titles     the database report starts with a line of field titles\r\n"
         "\r\n"
         "A file name with blanks goes in double quotes. Exit codes: 0 the report was\r\n"
         "written, 1 it could not be written, 2 the command line is wrong.\r\n"
         "\r\n"
         "Example: Reverezaviv.com /database audit.txt /fields:Version,Publisher /titles\r\n";
}
