#include "app/report_command_line_win.h"

#include <windows.h>

#include <string>

#include "catalogue/text_rules.h"
#include "catalogue/uninstall_list_win.h"
#include "reports/database_report_win.h"
#include "reports/report_fields_win.h"
#include "reports/simple_report_win.h"
#include "reports/web_report_win.h"
#include "app/report_command_line.h"

namespace {

constexpr char kProgramCaption[] = "Vemo Reverezaviv 2006";

bool IsUsableHandle(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Where the messages go: the inherited handle, else the parent's console, else nowhere.
HANDLE OpenMessageOutput(DWORD standardHandle) {
  HANDLE inherited = GetStdHandle(standardHandle);
  if (IsUsableHandle(inherited)) return inherited;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return nullptr;
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  return console == INVALID_HANDLE_VALUE ? nullptr : console;
}

bool WriteMessage(DWORD standardHandle, const std::string& text) {
  HANDLE output = OpenMessageOutput(standardHandle);
  if (!output) return false;
  ReportCommandLine_WriteText(output, text);
  if (output != GetStdHandle(standardHandle)) CloseHandle(output);
  return true;
}

void ShowError(const std::string& message, bool withUsage) {
  std::string text = "Reverezaviv: " + message + "\r\n";
  if (withUsage) text += std::string("\r\n") + ReportCommandUsage();
  WriteMessage(STD_ERROR_HANDLE, text);  // with no console: nothing, the exit code tells
}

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

bool ReportCommandLine_Write(unsigned long standardHandle, const std::string& text) {
  return WriteMessage(standardHandle, text);
}

bool ReportCommandLine_WriteText(HANDLE output, const std::string& text) {
  DWORD mode = 0;
  if (!text.empty() && GetConsoleMode(output, &mode)) {
    // A console shows bytes in its own code page (the OEM one), not the process's: a file name with
    // "é" would come out as another letter. Its wide call takes the characters themselves.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length > 0) {
      std::wstring wide(static_cast<std::size_t>(length), L'\0');
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
      DWORD written = 0;
      return WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }
  }
  DWORD written = 0;
  return WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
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
    ShowError(command.error, true);
    return kReportExitBadCommandLine;
  }
  if (!UninstallList_RefreshItems()) {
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
