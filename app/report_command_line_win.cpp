/*
 * Runs a parsed report command. The usage text goes to standard output, falling back to a message
 * box when nothing took it, and errors go to standard error with their exit code. A valid command
 * reads the list of installed programs with only the reads its report needs. It then copies its
 * choices into the global report settings the writers read, writes the file and clears the list.
 * ApplyChoices must run before WriteReport, and the list is cleared on both paths once a refresh
 * was attempted.
 */
#include "app/report_command_line_win.h"

#include <windows.h>

#include <string>

#include "catalogue/text_rules.h"
#include "reports/database_report_win.h"
#include "reports/report_fields_win.h"
#include "reports/simple_report_win.h"
#include "reports/web_report_win.h"
#include "app/console_messages_win.h"
#include "app/removal_command_line.h"
#include "app/report_command_line.h"

namespace {

constexpr char kProgramCaption[] = "Vemo Reverezaviv 2006";

// Usage to standard output, errors to standard error (console_messages_win.h finds where they go).
bool WriteMessage(DWORD standardHandle, const std::string& text) {
  return standardHandle == STD_OUTPUT_HANDLE ? ConsoleMessages_Out(text) : ConsoleMessages_Err(text);
}

// A misspelt verb may have meant any verb: its usage is the whole one.
void ShowError(const std::string& message, bool withUsage, bool wholeUsage = false) {
  std::string text = "Reverezaviv: " + message + "\r\n";
  if (withUsage)
    text += std::string("\r\n") + (wholeUsage ? CommandLineUsage().c_str() : ReportCommandUsage());
  WriteMessage(STD_ERROR_HANDLE, text);  // with no console: nothing, the exit code tells
}

// Each chosen field number is stored as a byte in the order named, and CustomFieldCount tells how
// many entries of CustomFields count.
void ApplyChoices(const ReportCommand& command) {
  bLongFormat = command.longFormat ? 1 : 0;
  CustomFieldCount = static_cast<int>(command.fields.size());
  for (std::size_t i = 0; i < command.fields.size(); ++i)
    CustomFields[i] = static_cast<unsigned char>(command.fields[i]);
  cFieldSeparator = command.separator;
  bPrintFieldTitles = command.fieldTitles ? 1 : 0;
  // What the web report dialog's edit box holds when opened and left alone, cut as its OK cuts it.
  STR_CopyBounded(HeaderText, kHeaderTextSize, WebRep_DefaultHeaderText());
}

// The writer's result is passed on as is: nonzero means written, and a kind with no report gives
// 0, which the caller reports as a failed write.
int WriteReport(const ReportCommand& command) {
  const char* file = command.file.c_str();
  switch (command.kind) {
    case ReportCommandKind::Simple:
      return WriteSimpleReport(file);
    case ReportCommandKind::Web:
      return WebRep_WriteFile(file);
    case ReportCommandKind::Database:
      return DbRep_WriteToFile(file);
    default:
      return 0;
  }
}

}  // namespace

UninstallListReads ReportCommandLine_Reads(const ReportCommand& command) {
  if (command.kind == ReportCommandKind::Simple)
    return command.longFormat ? kReadSuspicious : kReadNamesOnly;  // the command is always read
  // Table reports start from names only and add, by bitwise or, what each chosen field needs; with
  // no /fields only names are read.
  UninstallListReads reads = kReadNamesOnly;
  for (int field : command.fields) reads |= CustRep_FieldReads(field);
  return reads;
}

bool ReportCommandLine_Is(const char* commandLine) { return commandLine && IsReportCommandLine(commandLine); }

int ReportCommandLine_Run(const char* commandLine) {
  const ReportCommand command = ParseReportCommandLine(commandLine ? commandLine : "");
  if (command.kind == ReportCommandKind::Usage) {
    if (!WriteMessage(STD_OUTPUT_HANDLE, ReportCommandUsage()))
      MessageBoxA(nullptr, ReportCommandUsage(), kProgramCaption, MB_OK | MB_ICONINFORMATION);
    return kReportExitWritten;
  }
  if (command.kind == ReportCommandKind::Invalid) {
    ShowError(command.error, true, command.unknownVerb);
    return kReportExitBadCommandLine;
  }
  // A failed read still clears whatever the list holds before the error is shown.
  if (!UninstallList_RefreshItems(ReportCommandLine_Reads(command))) {
    UninstallList_Clear();
    ShowError("The list of installed programs could not be read from the registry.", false);
    return kReportExitFailed;
  }
  ApplyChoices(command);
  const int written = WriteReport(command);
  UninstallList_Clear();
  if (!written) {
    ShowError("The report could not be written to \"" + command.file + "\".", false);
    return kReportExitFailed;
  }
  return kReportExitWritten;
}
