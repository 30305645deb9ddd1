// The simple report: a plain text "Software Audit Report" of the uninstall list, in CRLF lines.
// Short format: one line per program name. Long format: the name, its uninstall command, and a
// warning line under an entry whose uninstaller seems gone (a blank line otherwise).
// Program texts are copied as they are; nothing in them is taken as a format.
#pragma once

#include <string>
#include <vector>

struct SimpleReportHeader {
  std::string computerName;
  std::string userName;
  std::string date;
};

struct SimpleReportProgram {
  std::string displayName;
  std::string uninstallString;
  bool suspicious = false;
};

extern const char ctzWarningMessage[];

std::string FormatSimpleReport(const SimpleReportHeader& header,
                               const std::vector<SimpleReportProgram>& programs, bool longFormat);
