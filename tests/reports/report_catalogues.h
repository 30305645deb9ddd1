// The two catalogues the report golden files are made from, as plain data: an ordinary one and a
// hostile one (markup, quotes, separators and line breaks in the values). The host tests turn them
// into a ReportTable directly; the Wine tests write them into a sandboxed registry and read them back
// through the uninstall list, and both compare with the same golden files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "reports/report_fields.h"

struct ReportProgram {
  std::string keyName;
  std::string displayName;
  std::string uninstallString;
  std::map<int, std::string> fields;  // by report field number; absent = no such value
};

// Registry value of each report field number.
inline const char* ReportFieldValueName(int field) {
  static const char* const names[kReportFieldCount] = {
      "UninstallString", "DisplayVersion", "Publisher",    "Contact", "HelpTelephone",
      "Comments",        "HelpLink",       "URLInfoAbout", "Readme",  "InstallLocation"};
  return names[field];
}

// In display-name order, as the list sorts them.
inline std::vector<ReportProgram> OrdinaryCatalogue() {
  return {
      {"k1",
       "Alpha Editor",
       "C:\\Alpha\\uninst.exe",
       {{1, "3.1"},
        {2, "Alpha Soft"},
        {3, "help@alpha.example"},
        {4, "555-0100"},
        {5, "Text editor"},
        {6, "http://alpha.example/help"},
        {7, "http://alpha.example"},
        {8, "C:\\Alpha\\readme.txt"},
        {9, "C:\\Alpha"}}},
      {"k2", "beta Viewer 100% %d", "beta.exe /remove", {{2, "Beta Works"}}},
      {"k3", "Gamma Tools", "gamma.exe", {{1, "1.0"}}},
  };
}

inline std::vector<ReportProgram> HostileCatalogue() {
  return {
      {"h1", "AT&T <b>Tools</b>", "att.exe", {{2, "AT&T, Inc."}, {5, "<script>alert(\"x\")</script>"}}},
      {"h2", "Say \"Hi\"; now", "hi.exe", {{5, "line one\r\nline two\ttabbed"}}},
  };
}

// Field 0 is the uninstall command, which every program has.
inline const char* ProgramField(const ReportProgram& p, int field) {
  if (field == 0) return p.uninstallString.c_str();
  auto it = p.fields.find(field);
  return it == p.fields.end() ? nullptr : it->second.c_str();
}

// The table the reports see for these programs with the given chosen fields.
inline ReportTable TableOf(const std::vector<ReportProgram>& programs, const std::vector<int>& chosen) {
  ReportTable t;
  t.columns = static_cast<int>(chosen.size()) + 1;
  t.rows = static_cast<int>(programs.size());
  t.cell = [programs, chosen](int c, int r) -> const char* {
    if (c == 0) return r < 0 ? kApplicationNameTitle : programs[r].displayName.c_str();
    if (r < 0) return CustomFieldNames[chosen[c - 1]];
    return ProgramField(programs[r], chosen[c - 1]);
  };
  return t;
}

// "Select All" from the start: the Available list's alphabetical order.
inline const std::vector<int> kAllFieldsInDialogOrder = {5, 3, 6, 4, 9, 7, 2, 8, 0, 1};

#ifdef _WIN32
#include <gtest/gtest.h>

#include "tests/support/registry_sandbox_win.h"

// The uninstall entries the simple report's golden files are made from (simple_short.txt,
// simple_long.txt): a percent sign, an expanding name, two suspicious leftovers, a very long line.
inline std::vector<EntrySpec> SimpleReportEntries() {
  std::string longCommand = "C:\\Windows\\notepad.exe ";
  for (int i = 0; i < 300; ++i) longCommand += "/a";
  return {
      {"k1", {{"DisplayName", "apple"}, {"UninstallString", "notepad.exe /uninstall"}}},
      {"k2", {{"DisplayName", "Banana %s %d 100%"}, {"UninstallString", "notepad.exe %s"}}},
      {"k3",
       {{"DisplayName", "%ProgramFiles%\\Cherry Tool", REG_EXPAND_SZ},
        {"UninstallString", "\"C:\\Gone Dir\\u.exe\" \"C:\\Gone Dir\\install.log\""}}},
      {"k4", {{"DisplayName", "a_b Leftover"}, {"UninstallString", "C:\\Gone\\uninst.exe /S"}}},
      {"k5", {{"DisplayName", "Zeta " + std::string(600, 'x')}, {"UninstallString", longCommand}}},
  };
}

// The simple report header's machine texts as the platform gives them, asked here directly rather
// than through the report's own providers, so a provider that answers wrongly shows up as a
// difference. A name the platform can't give is "<Unknown>" (this machine's host name may be one).
inline std::map<std::string, std::string> SimpleReportFills() {
  char computer[1024] = "";
  DWORD size = sizeof computer;
  const std::string computerText = GetComputerNameA(computer, &size) ? computer : "<Unknown>";
  char user[1024] = "";
  size = sizeof user;
  const std::string userText = GetUserNameA(user, &size) ? user : "<Unknown>";
  SYSTEMTIME today;
  GetLocalTime(&today);
  char date[128] = "";
  EXPECT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &today, nullptr, date, sizeof date), 0);
  return {{"{COMPUTER}", computerText}, {"{USER}", userText}, {"{DATE}", date}};
}

// The programs as uninstall entries of a sandboxed registry.
inline std::vector<EntrySpec> EntriesOf(const std::vector<ReportProgram>& programs) {
  std::vector<EntrySpec> entries;
  for (const ReportProgram& p : programs) {
    EntrySpec e{p.keyName, {{"DisplayName", p.displayName}, {"UninstallString", p.uninstallString}}};
    for (const auto& [field, text] : p.fields) e.values.push_back({ReportFieldValueName(field), text});
    entries.push_back(e);
  }
  return entries;
}
#endif
