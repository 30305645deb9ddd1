// Audit reports from the command line: which command lines ask for a report instead of the window,
// and what they ask for. Administrators run these from scripts, so the syntax follows the usual
// Windows conventions:
//
//   Reverezaviv.exe /?
//   Reverezaviv.exe /simple <file> [/long]
//   Reverezaviv.exe /web <file> [/fields:<titles>]
//   Reverezaviv.exe /database <file> [/fields:<titles>] [/separator:tab|comma|semicolon] [/titles]
//
// Switches are case-insensitive and may start with '-' instead of '/'; every token that starts with
// one of the two is a switch, the one token that does not is the file (".\-name.txt" names a file
// that starts with a dash). <titles> lists titles of the report field table, separated by commas,
// matched case-insensitively with surrounding blanks ignored, in the order given; "Application Name"
// is always the first column and may be named. Tokens follow the rules by which Windows programs
// split their command line into arguments: blanks and tabs separate, double quotes group (a path with
// blanks in quotes), backslashes escape a quote only when they precede one.
//
// A command line whose first token is a switch is a report command line: /?, /simple, /web or
// /database, and any other switch is a wrong one (usage and exit code 2), never the window: a
// misspelt switch in a scheduled task must not leave a window waiting for no one. Every other command
// line (a shortcut path for drag-and-uninstall, which never starts with '/' or '-', nothing at all)
// starts the window as before. /? anywhere in a report command line asks for the usage text.
//
// Platform-free: report_command_line_win.cpp loads the list, writes the report and the messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The process exit codes of a report command line.
constexpr int kReportExitWritten = 0;         // the report was written (or the usage was asked for)
constexpr int kReportExitFailed = 1;          // the list could not be read or the file not written
constexpr int kReportExitBadCommandLine = 2;  // the command line is wrong; the usage follows the message

enum class ReportCommandKind { Usage, Simple, Web, Database, Invalid };

struct ReportCommand {
  ReportCommandKind kind = ReportCommandKind::Invalid;
  std::string error;         // Invalid: what is wrong, one sentence
  bool unknownVerb = false;  // Invalid: the first switch is no verb at all (a misspelt one, say)
  std::string file;
  bool longFormat = false;   // /simple /long
  std::vector<int> fields;   // report field numbers after "Application Name", in the order named
  char separator = '\t';     // /database: tab, ',' or ';'
  bool fieldTitles = false;  // /database /titles
};

// Whether the first argument is a switch (starts with '/' or '-'): known or not, no window starts.
bool IsReportCommandLine(std::string_view commandLine);

// A report command line (IsReportCommandLine) as what it asks for; Invalid with the reason otherwise.
ReportCommand ParseReportCommandLine(std::string_view commandLine);

// The usage text, lines ended by CR LF.
const char* ReportCommandUsage();
