// A report from the command line reads of each entry only what it prints; its file is the one the
// whole list (every value of every entry, as the window loads it) gives, byte for byte. Both are
// written here in one process from one registry full of awkward entries: the report run from an empty
// list, and the same report run over a list loaded whole beforehand (a refresh keeps items that hold
// at least what it asks for, so the report then prints from the whole items).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/report_command_line.h"
#include "app/report_command_line_win.h"
#include "catalogue/uninstall_list_win.h"
#include "catalogue/uninstall_source_win.h"
#include "shell/app_globals_win.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

std::string Dword(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }

// Entries that test what decides listing (missing, blank, empty, non-text and unterminated names and
// commands), texts that need expanding, escaping or more than one read, non-ASCII text, a hidden
// system component, a per-user twin of a machine entry, cache records and sizes, and uninstallers
// that exist and that are gone.
std::vector<EntrySpec> AwkwardEntries(const std::string& existingExe) {
  const std::string existing = "\"" + existingExe + "\" /uninstall";
  const std::string gone = "\"C:\\Gone Dir\\uninst.exe\" /S";
  EntrySpec twin = {"Twin", {{"DisplayName", "Twin for me"}, {"UninstallString", gone}}};
  twin.perUser = true;
  EntrySpec mine = {"Mine",
                    {{"DisplayName", "mine only"}, {"UninstallString", existing}, {"Readme", "r.txt"}}};
  mine.perUser = true;
  EntrySpec cached = {"Cached",
                      {{"DisplayName", "Cached"}, {"UninstallString", existing}, {"Contact", "Desk"}}};
  cached.hasArpRecord = true;
  cached.arp = {123456789, existingExe};
  return {
      {"Plain",
       {{"DisplayName", "Plain Program"},
        {"UninstallString", existing},
        {"DisplayVersion", "1.0"},
        {"Publisher", "AT&T <b>Tools</b>, Inc."},
        {"Contact", "Desk; \"Front\""},
        {"HelpTelephone", "555-0100"},
        {"Comments", "line one\r\nline two\ttabbed, \"quoted\"; semi"},
        {"HelpLink", "http://help.example.com/?a=1&b=<2>"},
        {"URLInfoAbout", "http://www.example.com/"},
        {"Readme", "C:\\Plain\\readme.txt"},
        {"InstallLocation", "C:\\Plain"},
        {"EstimatedSize", Dword(2048), REG_DWORD}}},
      {"Gone", {{"DisplayName", "gone program"}, {"UninstallString", gone}, {"HelpLink", "http://gone/"}}},
      {"Twin", {{"DisplayName", "Twin for the machine"}, {"UninstallString", existing}}},
      twin,
      mine,
      cached,
      {"NoName", {{"UninstallString", existing}, {"Publisher", "Nameless"}}},
      {"NoCommand", {{"DisplayName", "No Command"}, {"Publisher", "Someone"}}},
      {"BlankName", {{"DisplayName", " \t "}, {"UninstallString", existing}}},
      {"EmptyCommand", {{"DisplayName", "Empty Command"}, {"UninstallString", ""}}},
      {"DwordName", {{"DisplayName", Dword(7), REG_DWORD}, {"UninstallString", existing}}},
      {"BinaryCommand", {{"DisplayName", "Binary Command"}, {"UninstallString", "x.exe", REG_BINARY}}},
      {"MultiName",
       {{"DisplayName", std::string("Multi\0Name\0", 11), REG_MULTI_SZ}, {"UninstallString", "x"}}},
      {"NoNul", {{"DisplayName", "No Nul", REG_SZ, true}, {"UninstallString", "x.exe", REG_SZ, true}}},
      {"Expanded",
       {{"DisplayName", "%ProgramFiles%\\Expanded", REG_EXPAND_SZ},
        {"UninstallString", "%SystemRoot%\\notepad.exe /x", REG_EXPAND_SZ},
        {"Publisher", "%SystemRoot%", REG_EXPAND_SZ},
        {"InstallLocation", "%ProgramFiles%\\Expanded", REG_EXPAND_SZ}}},
      {"WrongTypes",
       {{"DisplayName", "Wrong Types"},
        {"UninstallString", gone},
        {"Publisher", Dword(1), REG_DWORD},
        {"Comments", "bytes", REG_BINARY},
        {"DisplayVersion", "   "},
        {"EstimatedSize", "big", REG_SZ}}},
      {"Hidden",
       {{"DisplayName", "Hidden Component"},
        {"UninstallString", existing},
        {"SystemComponent", Dword(1), REG_DWORD},
        {"ParentKeyName", "Plain"}}},
      {"Caf\xc3\xa9 \xf0\x9f\x8e\xb5",
       {{"DisplayName",
         "Caf\xc3\xa9 \xf0\x9f\x8e\xb5 "
         "\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb3\xd1\x80\xd0\xb0\xd0\xbc\xd0\xbc\xd0\xb0"},
        {"UninstallString", "\"C:\\Caf\xc3\xa9\\u.exe\""},
        {"Publisher", "\xc3\x89\x64iteur \xe2\x82\xac"},
        {"Comments", "\xe4\xb8\xad\xe6\x96\x87"}}},
      {"Huge",
       {{"DisplayName", "Huge " + std::string(3000, 'n')},
        {"UninstallString", existing + " " + std::string(9000, 'a')},
        {"Comments", std::string(5000, 'c')}}},
  };
}

class ReportReads : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir dir;
  BOOL (*savedIsWow64)() = pfnIsWow64;

  void SetUp() override {
    global_hInstance = GetModuleHandleA(nullptr);  // the web page's style sheet is a resource
    sandbox.AddEntries(AwkwardEntries(SelfExePath()));
  }
  void TearDown() override {
    UninstallList_Clear();
    pfnIsWow64 = savedIsWow64;
  }

  // The file a report command line writes; `wholeFirst` loads the whole list before the run.
  std::string Written(const std::string& verb, const std::string& options, bool wholeFirst) {
    const std::string path = dir.File(wholeFirst ? "whole.out" : "lean.out");
    DeleteFileA(path.c_str());
    if (wholeFirst) {
      EXPECT_TRUE(UninstallList_RefreshItems());
      EXPECT_GT(nNumApps, 10);
    }
    const int idsBefore = nUnusedIndex;
    EXPECT_EQ(kReportExitWritten, ReportCommandLine_Run((verb + " \"" + path + "\" " + options).c_str()));
    EXPECT_EQ(0, nNumApps);  // the run empties the list again
    // Over the whole list the run loads nothing of its own: it prints from the whole items.
    if (wholeFirst) {
      EXPECT_EQ(idsBefore, nUnusedIndex);
    }
    return ReadBinaryFile(path);
  }
};

// Empty when the two files are equal; else the first line where they part, both sides cut short.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  std::size_t at = 0, line = 1;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
    if (expected[at++] == '\n') ++line;
  const std::size_t from = expected.rfind('\n', at ? at - 1 : 0);
  const std::size_t begin = from == std::string::npos || at == 0 ? 0 : from + 1;
  const auto cut = [begin](const std::string& text) { return text.substr(begin, 160); };
  return "line " + std::to_string(line) + ":\n  whole: " + cut(expected) + "\n  lean:  " + cut(actual);
}

constexpr const char* kAllFields =
    "\"/fields:Uninstall String,Version,Publisher,Contact,Help Telephone,Comments,Help Link,Online Support,"
    "Readme,Install Directory\"";

}  // namespace

TEST_F(ReportReads, EveryReportKindWritesWhatTheWholeListWrites) {
  const struct {
    const char* verb;
    std::string options;
  } reports[] = {
      {"/simple", ""},
      {"/simple", "/long"},
      {"/web", ""},
      {"/web", "/fields:Publisher,Comments"},
      {"/web", kAllFields},
      {"/database", ""},
      {"/database", "/fields:Version,Publisher /separator:comma /titles"},
      {"/database", "\"/fields:Install Directory,Uninstall String,Readme\" /separator:semicolon"},
      {"/database", std::string(kAllFields) + " /titles"},
  };
  // Under WOW64 the machine's entries are listed a second time from the 64-bit view, whose texts
  // expand and whose uninstallers are found in 64-bit places.
  for (const bool wow64 : {false, true}) {
    pfnIsWow64 = wow64 ? [] { return TRUE; } : [] { return FALSE; };
    for (const auto& report : reports) {
      SCOPED_TRACE(std::string(report.verb) + " " + report.options + (wow64 ? " (WOW64)" : ""));
      const std::string lean = Written(report.verb, report.options, false);
      const std::string whole = Written(report.verb, report.options, true);
      ASSERT_FALSE(lean.empty());
      EXPECT_EQ(whole.size(), lean.size());
      EXPECT_EQ("", FirstDifference(whole, lean));
    }
  }
}

TEST_F(ReportReads, EachReportReadsOnlyWhatItPrints) {
  const auto items = [](const char* commandLine) {
    UninstallList_Clear();
    EXPECT_TRUE(UninstallList_RefreshItems(ReportCommandLine_Reads(ParseReportCommandLine(commandLine))));
    const UninstallItem* plain = nullptr;
    const UninstallItem* gone = nullptr;
    const UninstallItem* cached = nullptr;
    for (int i = 0; i < nNumApps; ++i) {
      const std::string key = UninstallItems[i]->tcsKeyName;
      if (key == "Plain") plain = UninstallItems[i];
      if (key == "Gone") gone = UninstallItems[i];
      if (key == "Cached") cached = UninstallItems[i];
    }
    EXPECT_TRUE(plain && gone && cached) << commandLine;
    return std::vector<const UninstallItem*>{plain, gone, cached};
  };
  // Names only: the names and commands that decide listing, nothing else.
  auto listed = items("/simple x.txt");
  ASSERT_EQ(3u, listed.size());
  EXPECT_STREQ("Plain Program", listed[0]->tcsDisplayName);
  EXPECT_NE(nullptr, listed[0]->tcsUninstallString);
  EXPECT_EQ(nullptr, listed[0]->tcsPublisher);
  EXPECT_EQ(nullptr, listed[0]->tcsInstallLocation);
  EXPECT_EQ(0, listed[0]->nSize);
  EXPECT_EQ(0, listed[1]->bSuspicious);
  EXPECT_EQ(0, listed[2]->nSize);
  // The long form adds the missing-uninstaller check.
  listed = items("/simple x.txt /long");
  EXPECT_NE(0, listed[1]->bSuspicious);
  EXPECT_EQ(0, listed[0]->bSuspicious);
  EXPECT_EQ(nullptr, listed[1]->tcsHelpLink);
  EXPECT_EQ(0, listed[0]->nSize);
  // Fields read their own values only.
  listed = items("/database x.txt /fields:Publisher,Help\" \"Link");
  EXPECT_STREQ("AT&T <b>Tools</b>, Inc.", listed[0]->tcsPublisher);
  EXPECT_STREQ("http://gone/", listed[1]->tcsHelpLink);
  EXPECT_EQ(nullptr, listed[0]->tcsComments);
  EXPECT_EQ(nullptr, listed[2]->tcsContact);
  EXPECT_EQ(0, listed[1]->bSuspicious);
  EXPECT_EQ(0, listed[2]->nSize);
}
