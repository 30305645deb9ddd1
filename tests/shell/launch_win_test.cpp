// Launching for real: record_args.exe writes the command line it was started with to the file named
// by RECORD_ARGS_OUT (the child inherits the test's environment), and the tests read it back.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "resources/resource.h"
#include "app/commands_win.h"
#include "shell/error_dialog_win.h"
#include "app/main_window_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/golden.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The processes of that name this process started itself: never another test's, nor the Wine
// session's keeper.
std::set<DWORD> ChildrenNamed(const char* exeName) {
  std::set<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID == GetCurrentProcessId() && lstrcmpiA(entry.szExeFile, exeName) == 0)
      ids.insert(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return ids;
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    global_hInstance = GetModuleHandleA(nullptr);
    recordFile = files.File("args.txt");
    SetEnvironmentVariableA("RECORD_ARGS_OUT", recordFile.c_str());
  }
  void TearDown() override { SetEnvironmentVariableA("RECORD_ARGS_OUT", nullptr); }

  // A copy of record_args.exe at a path relative to the scratch directory.
  std::string PlaceRecorder(const std::string& relative) {
    const std::string path = files.Touch(relative);
    EXPECT_TRUE(CopyFileA(gui::HelperPath("record_args.exe").c_str(), path.c_str(), FALSE)) << path;
    return path;
  }

  // The command line the recorder was started with, once it has written it.
  std::string Recorded() {
    const std::string recorded = gui::WaitForFileText(recordFile);
    EXPECT_FALSE(recorded.empty()) << "record_args.exe did not run";
    return recorded;
  }

  TempDir files;
  std::string recordFile;
  DialogDriver driver;  // a launch that works shows no dialog
};

}  // namespace

TEST_F(LaunchTest, QuotedProgramWithBlanksGetsItsQuotedArgumentWhole) {
  const std::string program = PlaceRecorder("My Tools\\record_args.exe");
  const std::string line = "\"" + program + "\" \"a b\" c";
  EXPECT_GT(executeCommand(line.c_str()), 32);
  const std::string recorded = Recorded();
  EXPECT_TRUE(EndsWith(recorded, " \"a b\" c")) << recorded;
  EXPECT_NE(std::string::npos, recorded.find("My Tools\\record_args.exe")) << recorded;
}

TEST_F(LaunchTest, UnquotedProgramPathWithBlanksIsFoundByTheShortestExistingRun) {
  const std::string program = PlaceRecorder("Program Files\\App\\record_args.exe");
  const std::string line = program + " /SILENT";
  EXPECT_EQ(1, GUI_StringExecute(line.c_str()));
  const std::string recorded = Recorded();
  EXPECT_TRUE(EndsWith(recorded, " /SILENT")) << recorded;
  EXPECT_NE(std::string::npos, recorded.find("Program Files\\App\\record_args.exe")) << recorded;
}

TEST_F(LaunchTest, ProgramNamedWithoutAPathIsLookedUpOnTheSearchPath) {
  // record_args.exe lies beside the test executable, where the executable search looks first.
  EXPECT_EQ(1, GUI_StringExecute("record_args.exe one \"two three\""));
  const std::string recorded = Recorded();
  EXPECT_TRUE(EndsWith(recorded, " one \"two three\"")) << recorded;
  EXPECT_EQ(1, GUI_StringExecute("record_args /x")) << "the search adds .exe";
}

TEST_F(LaunchTest, DirectoryAsFirstTokenIsOpened) {
  const std::string line = files.path() + " notepad.exe";
  EXPECT_GT(executeCommand(line.c_str()), 32);
  // The folder opens in a file browser of this process's own; the words after it start nothing.
  std::set<DWORD> browsers;
  EXPECT_TRUE(gui::WaitUntil([&] {
    browsers = ChildrenNamed("explorer.exe");
    return !browsers.empty();
  })) << "no file browser was started for "
      << files.path();
  EXPECT_EQ(1u, browsers.size());
  EXPECT_TRUE(ChildrenNamed("notepad.exe").empty()) << "the words after the folder ran as a program";
  // A file browser stays open: end the one this test started, and only it.
  for (DWORD id : browsers) {
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
      TerminateProcess(process, 0);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
  }
}

TEST_F(LaunchTest, FailuresAreReportedWithTheUnchangedCommandLine) {
  const struct {
    std::string line;
    const char* reason;
  } cases[] = {
      {"", "The specified file was not found."},
      {"   ", "The specified file was not found."},
      {"C:\\Missing Folder\\unins000.exe /S", "The specified file was not found."},
      {"\"C:\\Missing Folder\\unins000.exe", "The specified file was not found."},
      {"notepad.exe " + std::string(2100, 'x'), "The command line is longer than 2047 characters."},
  };
  for (const auto& c : cases) {
    const std::string expected =
        "Couldn't execute command " + c.line + "\r\nThe following error(s) occured:\r\n" + c.reason;
    driver.Expect("Error")
        .Check([&](DialogView& d) { EXPECT_EQ(expected, d.Text(IDC_ERROR_TEXT)); })
        .Press(IDCANCEL);
    EXPECT_EQ(0, GUI_StringExecute(c.line.c_str())) << c.line;
  }
  EXPECT_EQ(2, executeCommand(""));
  EXPECT_EQ(kLaunchCommandTooLong, executeCommand(cases[4].line.c_str()));
}

TEST_F(LaunchTest, DocumentsThatCannotBeOpenedAreReported) {
  const std::string missing = files.File("missing.txt");
  const std::string unassociated = files.Touch("data.qqzz");
  driver.Expect("Error")
      .Check([&](DialogView& d) {
        EXPECT_EQ("Couldn't open document " + missing +
                      "\r\nThe following error(s) occured:\r\nThe specified file was not found.",
                  d.Text(IDC_ERROR_TEXT));
      })
      .Press(IDCANCEL);
  driver.Expect("Error")
      .Check([&](DialogView& d) {
        EXPECT_NE(std::string::npos,
                  d.Text(IDC_ERROR_TEXT)
                      .find("There is no application associated with the given filename extension."));
      })
      .Press(IDCANCEL);
  EXPECT_EQ(0, GUI_ShellExecute(missing.c_str(), nullptr, nullptr));
  EXPECT_EQ(0, GUI_ShellExecute(unassociated.c_str(), nullptr, files.path().c_str()));
}

TEST_F(LaunchTest, ShellExecuteStartsAProgramWithParametersAndDirectory) {
  EXPECT_EQ(1, GUI_ShellExecute(gui::HelperPath("record_args.exe").c_str(), "--flag \"x y\"",
                                files.path().c_str()));
  EXPECT_TRUE(EndsWith(Recorded(), " --flag \"x y\""));
}
