// Feeds arbitrary bytes to the report command-line parser as a command line. Whatever it accepts must
// be a command the runner can carry out: a file name, field numbers of the table each named once, one
// of the three separators, and options only of the report they belong to.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reports/report_fields.h"
#include "app/report_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const bool isReport = IsReportCommandLine(line);
  const ReportCommand command = ParseReportCommandLine(line);
  if (!isReport && command.kind != ReportCommandKind::Invalid) __builtin_trap();
  if (command.kind == ReportCommandKind::Invalid) {
    if (command.error.empty()) __builtin_trap();
    return 0;
  }
  if (command.kind == ReportCommandKind::Usage) return 0;
  if (command.file.empty() || command.fields.size() > kReportFieldCount) __builtin_trap();
  bool seen[kReportFieldCount] = {};
  for (int field : command.fields) {
    if (field < 0 || field >= kReportFieldCount || seen[field]) __builtin_trap();
    seen[field] = true;
  }
  if (command.separator != '\t' && command.separator != ',' && command.separator != ';') __builtin_trap();
  if (command.kind != ReportCommandKind::Simple && command.longFormat) __builtin_trap();
  if (command.kind == ReportCommandKind::Simple && !command.fields.empty()) __builtin_trap();
  if (command.kind != ReportCommandKind::Database && (command.fieldTitles || command.separator != '\t'))
    __builtin_trap();
  return 0;
}
