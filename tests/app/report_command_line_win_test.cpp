// The built program run as a child process, as a script runs it: report command lines write the same
// files as the window's report commands (the reports' golden files), the usage and the errors come out
// on the redirected handles with the exit codes, and any other command line still starts the window.
// The child is the program's test copy (ReverezavivTest.exe), which reads the test's sandboxed
// registry through the test hook REVEREZAVIV_TEST_REGISTRY; the program itself has no such hook.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/removal_command_line.h"
#include "catalogue/registry_win.h"
#include "app/console_messages_win.h"
#include "app/report_command_line.h"
#include "app/report_command_line_win.h"
#include "app/test_registry_hook_win.h"
#include "tests/reports/report_catalogues.h"
#include "tests/support/golden.h"
#include "tests/support/child_process_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/shell_link_win.h"

namespace {

std::string ProgramPath() { return BinFilePath("ReverezavivTest.exe"); }

// Starts the program with the arguments; `registry` goes into the test hook's variable. The child's
// standard output and error are pipes read here, unless `detached`: then it has no handles and no
// console of its own. `whileRunning` is called with the child's process id before the test waits.
ChildRun RunProgram(const std::string& arguments, const std::string& registry, bool detached = false,
                    void (*whileRunning)(DWORD processId) = nullptr,
                    const std::string& program = ProgramPath()) {
  return RunChildProcess(program, arguments, {{{kTestRegistryVariable, registry}}, detached, whileRunning});
}

// The default header's machine texts as a user checks them, not as the program asks for them: the
// computer and user names the environment holds, and the page's date if it names a day the run saw
// (the local day when the run began or when it ended, so a run across midnight counts either: its
// year and its day as whole numbers, and the month's name in the user's language), else a text that
// cannot match.
std::string EnvironmentText(const char* name) {
  char text[256] = "";
  const DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
  return length > 0 && length < sizeof text ? text : "";
}

// The test copy reads the sandbox for the machine's registry, the computer's name included: the
// sandbox names the computer.
constexpr char kComputerName[] = "AUDIT-PC";

// Whether the date text names that day.
bool NamesDay(const std::string& date, const SYSTEMTIME& day) {
  std::vector<std::string> numbers;  // every run of digits, whole
  for (std::size_t at = 0; at < date.size();) {
    const std::size_t end = date.find_first_not_of("0123456789", at);
    if (end != at) numbers.push_back(date.substr(at, end - at));
    at = end == std::string::npos ? date.size() : std::max(end, at + 1);
  }
  const auto has = [&](int n) {
    return std::find(numbers.begin(), numbers.end(), std::to_string(n)) != numbers.end();
  };
  char month[80] = "";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + day.wMonth - 1, month, sizeof month);
  return has(day.wYear) && has(day.wDay) && month[0] && date.find(month) != std::string::npos;
}

std::map<std::string, std::string> WebHeaderFills(const std::string& page, const SYSTEMTIME& runBegan,
                                                  const SYSTEMTIME& runEnded) {
  const std::string dateLabel = "Generated on: ";
  const std::size_t at = page.find(dateLabel);
  const std::size_t from = at == std::string::npos ? page.size() : at + dateLabel.size();
  const std::string date = page.substr(from, page.find("<br>", from) - from);
  const bool namesRunDay = NamesDay(date, runBegan) || NamesDay(date, runEnded);
  return {{"{COMPUTER}", kComputerName},
          {"{USER}", EnvironmentText("USERNAME")},
          {"{DATE}", namesRunDay ? date : "(a date that is not the run's: " + date + ")"}};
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
  // A web report with these options, and the header's machine texts it must show.
  struct WebRun {
    std::string page;
    std::map<std::string, std::string> fills;
  };
  WebRun Web(const std::string& reportSwitch, const std::string& options) {
    SYSTEMTIME began, ended;
    GetLocalTime(&began);
    const std::string page = Report(reportSwitch, options);
    GetLocalTime(&ended);
    return {page, WebHeaderFills(page, began, ended)};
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
  for (const char* name : {"ComputerName", "ActiveComputerName"})
    RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE,
                                std::string("System\\CurrentControlSet\\Control\\ComputerName\\") + name,
                                {"ComputerName", kComputerName});
  // Each page under the default header of its own run.
  const auto oneColumn = [](const WebRun& run) {
    return ReadGolden("tests/reports/golden/web_one_column.htm", run.fills);
  };
  const WebRun plain = Web("/web", "");
  EXPECT_EQ(oneColumn(plain), plain.page);
  const WebRun all =
      Web("/web",
          "\"/fields:Comments,Contact,Help Link,Help Telephone,Install Directory,Online Support,"
          "Publisher,Readme,Uninstall String,Version\"");
  EXPECT_EQ(WithHeaderOf(ReadGolden("tests/reports/golden/web_all_fields.htm"), oneColumn(all)), all.page);
  List(EntriesOf(HostileCatalogue()));
  const WebRun escaped = Web("/Web", "/fields:\" publisher , COMMENTS\"");
  EXPECT_EQ(WithHeaderOf(ReadGolden("tests/reports/golden/web_escaped.htm"), oneColumn(escaped)),
            escaped.page);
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
  // A lone /? is the help of every verb; within a report's command line, that report's.
  const std::pair<const char*, std::string> cases[] = {
      {"/?", CommandLineUsage()}, {"-?", CommandLineUsage()}, {"/web x.htm /?", ReportCommandUsage()}};
  for (const auto& [line, usage] : cases) {
    const ChildRun run = RunProgram(line, sandbox.ScratchPath());
    EXPECT_EQ(0u, run.exitCode) << line;
    EXPECT_EQ(usage, run.out) << line;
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
      {"/simpel " + file, "Unknown switch \"/simpel\"."},  // misspelt in a scheduled task: no window
      {"/uninstal Granary", "Unknown switch \"/uninstal\"."},
  };
  for (const auto& [line, reason] : cases) {
    const ChildRun run = RunProgram(line, sandbox.ScratchPath());
    EXPECT_EQ(2u, run.exitCode) << line;
    // A misspelt verb may have meant any verb: the whole usage follows it.
    const bool misspelt = line.rfind("/simpel", 0) == 0 || line.rfind("/uninstal ", 0) == 0;
    EXPECT_EQ(std::string("Reverezaviv: ") + reason + "\r\n\r\n" +
                  (misspelt ? CommandLineUsage() : std::string(ReportCommandUsage())),
              run.err)
        << line;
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

// The program users run cannot be steered from outside: it holds no trace of the test switch (its
// test copy does, which shows the search would find it), and the variable changes nothing there: a
// value the test copy refuses leaves the program's usage working.
TEST_F(ReportCommandLineRun, TheProgramItselfHasNoRegistrySwitch) {
  const std::string program = ReadBinaryFile(BinFilePath("Reverezaviv.exe"));
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(std::string::npos, program.find(kTestRegistryVariable));
  EXPECT_EQ(std::string::npos, program.find("ReverezavivTests"));
  EXPECT_NE(std::string::npos, ReadBinaryFile(ProgramPath()).find(kTestRegistryVariable));

  const ChildRun refused = RunProgram("/?", "Software\\Microsoft");
  EXPECT_EQ(1u, refused.exitCode) << "the test copy refuses a tree that is no scratch tree";
  const ChildRun run =
      RunProgram("/?", "Software\\Microsoft", false, nullptr, BinFilePath("Reverezaviv.exe"));
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ(CommandLineUsage(), run.out);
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
  char text[8192] = "";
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
  EXPECT_EQ(CommandLineUsage(), usageBoxText);
}

// A console gets the characters themselves: a byte the process's code page reads as "é" shows as
// "é", not as whatever the console's own code page makes of that byte. Anything else gets the bytes.
TEST(ReportCommandLineOutput, AConsoleGetsTheCharactersAndAFileTheBytes) {
  FreeConsole();
  ASSERT_TRUE(AllocConsole());
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, console);
  SetConsoleOutputCP(437);  // a console whose code page differs from the process's
  WCHAR wide = 0x00E9;      // é
  char bytes[8] = "";
  BOOL lossy = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, 0, &wide, 1, bytes, sizeof bytes, nullptr,
                                         GetACP() == CP_UTF8 ? nullptr : &lossy);
  ASSERT_TRUE(length > 0 && !lossy) << "the process's code page has no é";
  const std::string text = "x" + std::string(bytes, static_cast<std::size_t>(length));
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &info));
  EXPECT_TRUE(ConsoleMessages_WriteText(console, text));
  WCHAR shown[2] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(console, shown, 2, info.dwCursorPosition, &read));
  EXPECT_EQ(L'x', shown[0]);
  EXPECT_EQ(wide, shown[1]) << "shown as U+" << std::hex << static_cast<int>(shown[1]);
  CloseHandle(console);
  FreeConsole();

  TempDir dir;
  const std::string path = dir.File("out.txt");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  EXPECT_TRUE(ConsoleMessages_WriteText(file, text + "\r\n"));
  CloseHandle(file);
  EXPECT_EQ(text + "\r\n", ReadBinaryFile(path));
}
