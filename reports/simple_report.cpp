/*
 * Builds the simple report's whole text in memory: a fixed header block, then each program's name
 * and, in long format, its uninstall command and a warning line. Line appends a prefix, a text and
 * CRLF, and FormatSimpleReport only appends, keeping no state between calls.
 */
#include "reports/simple_report.h"

const char ctzWarningMessage[] =
    "It seems that the uninstall program for this product (or one of its components) is missing. It "
    "ispossible that you have already removed this program from your computer.";

namespace {
constexpr const char* kCrLf = "\r\n";

void Line(std::string& out, const char* prefix, const std::string& text) {
  out += prefix;
  out += text;
  out += kCrLf;
}
}  // namespace

std::string FormatSimpleReport(const SimpleReportHeader& header,
                               const std::vector<SimpleReportProgram>& programs, bool longFormat) {
  std::string out;
  Line(out, "Software Audit Report for: ", header.computerName);
  Line(out, "Generate on ", header.date);
  out += kCrLf;
  Line(out, "Vemo Reverezaviv 2006", "");
  out += kCrLf;
  Line(out, "Generate on: ", header.date);
  out += kCrLf;
  Line(out, "Computer Name: ", header.computerName);
  Line(out, "User Name: ", header.userName);
  out += kCrLf;
  out += "\r\nINSTALLED PROGRAMS:\r\n\r\n";
  for (const SimpleReportProgram& program : programs) {
    Line(out, "", program.displayName);
    if (!longFormat) continue;
    Line(out, "Uninstall String: ", program.uninstallString);
    // Even with an empty prefix and text Line still adds CRLF, so an entry that is not suspicious
    // gets a blank line here.
    Line(out, program.suspicious ? ctzWarningMessage : "", "");
  }
  return out;
}
