// The built program run as a child process, as a script runs it: report command lines write the same
// files as the window's report commands (the reports' golden files), the usage and the errors come out
// on the redirected handles with the exit codes, and any other command line still starts the window.
// The child reads the test's sandboxed registry through the test hook REVEREZAVIV_TEST_REGISTRY.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/registry_win.h"
#include "app/report_command_line.h"
#include "app/test_registry_hook_win.h"
#include "tests/reports/report_catalogues.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/shell_link_win.h"

namespace {

struct ChildRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out, err;
};

std::string ProgramPath() {
  const std::string self = SelfExePath();
  return self.substr(0, self.find_last_of('\\') + 1) + "Reverezaviv.exe";
}

std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// Starts the program with the arguments; `registry` goes into the test hook's variable. The child's
// standard output and error are pipes read here, unless `detached`: then it has no handles and no
// console of its own. `whileRunning` is called with the child's process id before the test waits.
ChildRun RunProgram(const std::string& arguments, const std::string& registry, bool detached = false,
                    void (*whileRunning)(DWORD processId) = nullptr) {
  ChildRun run;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  EXPECT_TRUE(CreatePipe(&outRead, &outWrite, &inherit, 1 << 16));
  EXPECT_TRUE(CreatePipe(&errRead, &errWrite, &inherit, 1 << 16));
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nullptr;
  si.hStdOutput = detached ? nullptr : outWrite;
  si.hStdError = detached ? nullptr : errWrite;
  std::string line = "\"" + ProgramPath() + "\" " + arguments;
  SetEnvironmentVariableA(kTestRegistryVariable, registry.c_str());
  PROCESS_INFORMATION pi = {};
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      detached ? DETACHED_PROCESS : 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableA(kTestRegistryVariable, nullptr);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  EXPECT_TRUE(started) << line;
  if (started) {
    if (whileRunning) whileRunning(pi.dwProcessId);
    // The pipes hold far more than the program ever writes, so it never waits for this reader.
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "still running: " << line;
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 5000);
    }
    run.out = ReadAll(outRead);
    run.err = ReadAll(errRead);
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  return run;
}

// The default header's machine texts as the platform gives them, with the placeholders the web
// report's header dialog shows when it cannot read them.
std::map<std::string, std::string> WebHeaderFills() {
  char computer[16];
  DWORD size = sizeof computer;
  const std::string computerText = GetComputerNameA(computer, &size) ? computer : "<ComputerName>";
  char user[256];
  size = sizeof user;
  const std::string userText = GetUserNameA(user, &size) ? user : "<UserName>";
  SYSTEMTIME today;
  GetLocalTime(&today);
  char date[256];
  const std::string dateText =
      GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &today, nullptr, date, sizeof date) ? date
                                                                                             : "<Time>";
  return {{"{COMPUTER}", computerText}, {"{USER}", userText}, {"{DATE}", dateText}};
}

// A page with the header block of another: the golden pages with chosen fields were written under
// headers typed into the dialog, and a command line always writes the default header.
std::string WithHeaderOf(std::string page, const std::string& headerSource) {
  const auto block = [](const std::string& p) {
    const std::size_t begin = p.find("<body>\n") + 7;
    return std::make_pair(begin, p.find("<table", begin) - begin);
  };
  const auto [at, length] = block(page);
  const auto [from, count] = block(headerSource);
  return page.replace(at, length, headerSource.substr(from, count));
}

class ReportCommandLineRun : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir dir;
  std::vector<std::string> keys;

  void List(const std::vector<EntrySpec>& entries) {
    for (const std::string& key : keys) sandbox.DeleteEntry(key);
    keys.clear();
    for (const EntrySpec& e : entries) keys.push_back(e.keyName);
    sandbox.AddEntries(entries);
  }
  // Runs the command line on a report file in the scratch directory; the file's contents after a
  // run that says it wrote it, with nothing on the outputs.
  std::string Report(const std::string& reportSwitch, const std::string& options) {
    const std::string path = dir.File("audit report.out");
    DeleteFileA(path.c_str());
    const ChildRun run = RunProgram(reportSwitch + " \"" + path + "\" " + options, sandbox.ScratchPath());
    EXPECT_EQ(0u, run.exitCode) << reportSwitch << " " << options << ": " << run.err;
    EXPECT_EQ("", run.out + run.err);
    return ReadBinaryFile(path);
  }
  bool DirectoryIsEmpty() {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(dir.File("*").c_str(), &found);
    bool empty = true;
    if (find == INVALID_HANDLE_VALUE) return true;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") empty = false;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return empty;
  }
};

}  // namespace

TEST_F(ReportCommandLineRun, SimpleReportsAreTheWindowsFiles) {
  List(SimpleReportEntries());
  EXPECT_EQ(ReadGolden("tests/reports/golden/simple_short.txt", SimpleReportFills()), Report("/simple", ""));
  EXPECT_EQ(ReadGolden("tests/reports/golden/simple_long.txt", SimpleReportFills()),
            Report("-SIMPLE", "/Long"));
}

TEST_F(ReportCommandLineRun, WebReportsAreTheWindowsPagesUnderTheDefaultHeader) {
  List(EntriesOf(OrdinaryCatalogue()));
  const std::string oneColumn = ReadGolden("tests/reports/golden/web_one_column.htm", WebHeaderFills());
  EXPECT_EQ(oneColumn, Report("/web", ""));
  EXPECT_EQ(WithHeaderOf(ReadGolden("tests/reports/golden/web_all_fields.htm"), oneColumn),
            Report("/web",
                   "\"/fields:Comments,Contact,Help Link,Help Telephone,Install Directory,Online Support,"
                   "Publisher,Readme,Uninstall String,Version\""));
  List(EntriesOf(HostileCatalogue()));
  EXPECT_EQ(WithHeaderOf(ReadGolden("tests/reports/golden/web_escaped.htm"), oneColumn),
            Report("/Web", "/fields:\" publisher , COMMENTS\""));
}

TEST_F(ReportCommandLineRun, DatabaseReportsAreTheWindowsFiles) {
  List(EntriesOf(OrdinaryCatalogue()));
  const struct {
    const char* golden;
    const char* options;
  } ordinary[] = {
      {"db_names.txt", ""},
      {"db_titles_comma.txt", "/fields:Version,Publisher /separator:comma /titles"},
      {"db_all_fields.txt",
       "-separator:semicolon \"-fields:Comments, Contact, Help Link, Help Telephone, Install Directory, "
       "Online Support, Publisher, Readme, Uninstall String, Version\""},
  };
  for (const auto& c : ordinary)
    EXPECT_EQ(ReadGolden(std::string("tests/reports/golden/") + c.golden), Report("/database", c.options))
        << c.golden;
  List({});
  EXPECT_EQ(ReadGolden("tests/reports/golden/db_titles_empty.txt"), Report("/database", "/titles"));
  List(EntriesOf(HostileCatalogue()));
  EXPECT_EQ(ReadGolden("tests/reports/golden/db_quoted.txt"),
            Report("/DATABASE", "/titles /separator:Comma \"/fields:Application Name,Publisher,Comments\""));
}

TEST_F(ReportCommandLineRun, UsageGoesToStandardOutputWithExitZero) {
  for (const char* line : {"/?", "-?", "/web x.htm /?"}) {
    const ChildRun run = RunProgram(line, sandbox.ScratchPath());
    EXPECT_EQ(0u, run.exitCode) << line;
    EXPECT_EQ(ReportCommandUsage(), run.out) << line;
    EXPECT_EQ("", run.err) << line;
  }
  EXPECT_TRUE(DirectoryIsEmpty());
}

TEST_F(ReportCommandLineRun, BadCommandLinesExitTwoWithTheReasonAndTheUsage) {
  const std::string file = "\"" + dir.File("r.txt") + "\"";
  const std::pair<std::string, const char*> cases[] = {
      {"/simple", "No report file is named."},
      {"/web " + file + " /long", "The switch \"/long\" does not belong to the web report."},
      {"/database " + file + " /separator:pipe", "Unknown separator \"pipe\": use tab, comma or semicolon."},
      {"/web " + file + " /fields:Versoin", "Unknown field title \"Versoin\"."},
      {"/simple " + file + " /quiet", "Unknown switch \"/quiet\"."},
  };
  for (const auto& [line, reason] : cases) {
    const ChildRun run = RunProgram(line, sandbox.ScratchPath());
    EXPECT_EQ(2u, run.exitCode) << line;
    EXPECT_EQ(std::string("Reverezaviv: ") + reason + "\r\n\r\n" + ReportCommandUsage(), run.err) << line;
    EXPECT_EQ("", run.out) << line;
  }
  EXPECT_TRUE(DirectoryIsEmpty()) << "nothing is written";
}

TEST_F(ReportCommandLineRun, AFileThatCannotBeWrittenExitsOneAndLeavesNothing) {
  List(EntriesOf(OrdinaryCatalogue()));
  const std::string nowhere = dir.File("no such dir\\r.htm");
  ChildRun run = RunProgram("/web \"" + nowhere + "\"", sandbox.ScratchPath());
  EXPECT_EQ(1u, run.exitCode);
  EXPECT_EQ("Reverezaviv: The report could not be written to \"" + nowhere + "\".\r\n", run.err);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(nowhere.c_str()));
  // A file held open without sharing is not replaced: it keeps its contents.
  const std::string locked = dir.Touch("locked.txt", "keep");
  HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  run = RunProgram("/database \"" + locked + "\" /titles", sandbox.ScratchPath());
  CloseHandle(holder);
  EXPECT_EQ(1u, run.exitCode);
  EXPECT_EQ("keep", ReadBinaryFile(locked));
}

TEST_F(ReportCommandLineRun, AListThatCannotBeReadExitsOne) {
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKeyPath));
  const std::string path = dir.File("r.txt");
  const ChildRun run = RunProgram("/simple \"" + path + "\"", sandbox.ScratchPath());
  EXPECT_EQ(1u, run.exitCode);
  EXPECT_EQ("Reverezaviv: The list of installed programs could not be read from the registry.\r\n", run.err);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
}

TEST_F(ReportCommandLineRun, TheTestHookTakesOnlyAScratchTree) {
  List(EntriesOf(OrdinaryCatalogue()));
  const std::string path = dir.File("r.txt");
  for (const char* registry : {"Software\\Microsoft", "Software\\ReverezavivTests\\",
                               "Software\\ReverezavivTests\\no such scratch"}) {
    const ChildRun run = RunProgram("/database \"" + path + "\"", registry);
    EXPECT_EQ(1u, run.exitCode) << registry;
    EXPECT_EQ("", run.out + run.err) << registry;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << registry;
  }
}

TEST_F(ReportCommandLineRun, WithoutAnyConsoleErrorsEndTheRunWithoutWaitingForAnyone) {
  FreeConsole();  // the child has no handles and no console to attach to: no message box either
  const ChildRun run = RunProgram("/web \"" + dir.File("r.htm") + "\" /bogus", sandbox.ScratchPath(), true);
  EXPECT_EQ(2u, run.exitCode);
  EXPECT_TRUE(DirectoryIsEmpty());
}

namespace {

// Top-level windows of one process with one class and, when given, one caption.
struct WindowSearch {
  DWORD processId;
  const char* className;
  const char* caption;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char className[64] = "", caption[256] = "";
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, caption, sizeof caption);
  if (owner == search->processId && IsWindowVisible(window) && std::string(className) == search->className &&
      (!search->caption || std::string(caption) == search->caption)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForWindow(DWORD processId, const char* className, const char* caption) {
  for (int tries = 0; tries < 600; ++tries) {
    WindowSearch search = {processId, className, caption, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(50);
  }
  return nullptr;
}

bool sawNotFoundBox, sawMainWindow;

// Drag-and-uninstall in the child says the shortcut's program is not listed; then the window is closed.
void AnswerTheWindow(DWORD child) {
  HWND box = WaitForWindow(child, "#32770", "Application not found.");
  sawNotFoundBox = box != nullptr;
  if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
  HWND frame = WaitForWindow(child, "Frame", "Vemo Reverezaviv 2006");
  sawMainWindow = frame != nullptr;
  if (frame) PostMessageA(frame, WM_CLOSE, 0, 0);
}

}  // namespace

TEST_F(ReportCommandLineRun, AShortcutOnTheCommandLineStillStartsDragAndUninstallInTheWindow) {
  List(EntriesOf(OrdinaryCatalogue()));
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string shortcut = dir.File("Notepad.lnk");
  ASSERT_TRUE(WriteShortcut(shortcut, std::string(windows) + "\\notepad.exe"));
  const ChildRun run = RunProgram("\"" + shortcut + "\"", sandbox.ScratchPath(), false, AnswerTheWindow);
  EXPECT_TRUE(sawNotFoundBox);
  EXPECT_TRUE(sawMainWindow);
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ("", run.out + run.err);
}

namespace {

std::string usageBoxText;

// The usage asked for with no console to print it on comes in a message box; it is read and closed.
void ReadTheUsageBox(DWORD child) {
  HWND box = WaitForWindow(child, "#32770", "Vemo Reverezaviv 2006");
  if (!box) return;
  char text[4096] = "";
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  usageBoxText = text;
  PostMessageA(box, WM_COMMAND, IDOK, 0);
}

}  // namespace

TEST_F(ReportCommandLineRun, WithoutAnyConsoleTheUsageComesInAMessageBox) {
  // This process gives up its console, so the child has none to attach to.
  FreeConsole();
  const ChildRun run = RunProgram("/?", sandbox.ScratchPath(), true, ReadTheUsageBox);
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ(ReportCommandUsage(), usageBoxText);
}
