// A library planted beside the program is never loaded: the program runs with the highest rights its
// user has, from whatever folder its zip was unpacked in. The planted library records being loaded.
// Wine prefers its own builtin libraries, so the test runs under a library override that makes it
// prefer one found on disk, as Windows always does (its ctest entry sets WINEDLLOVERRIDES: Wine takes
// the WINE* variables of a child from its own start, not from the parent's Windows environment); a
// control shows that the override does make a load by bare name take the planted copy.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/leftovers_command_line_win.h"
#include "app/test_registry_hook_win.h"
#include "resources/resource.h"
#include "tests/support/child_process_win.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

struct Frame {
  DWORD processId;
  HWND window;
};

BOOL CALLBACK FindFrame(HWND window, LPARAM context) {
  Frame* frame = reinterpret_cast<Frame*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[32] = "";
  GetClassNameA(window, name, sizeof name);
  if (owner != frame->processId || std::string(name) != "Frame") return TRUE;
  frame->window = window;
  return FALSE;
}

bool frameCameUp = false;

// Once the main window is up (the details page has loaded its rich edit library by then), asks for
// the help (which loads HTML Help), gives it a moment and ends the program.
void AskForHelpThenEnd(DWORD processId) {
  Frame frame = {processId, nullptr};
  for (int i = 0; i < 300 && !frame.window; ++i) {
    EnumWindows(FindFrame, reinterpret_cast<LPARAM>(&frame));
    if (!frame.window) Sleep(50);
  }
  frameCameUp = frame.window != nullptr;
  if (frame.window) {
    PostMessageA(frame.window, WM_COMMAND, CMD_HELP_TOPICS, 0);
    Sleep(1500);
  }
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
}

}  // namespace

TEST(LibrarySearch, SystemLibrariesPlantedBesideTheProgramAreNeverLoaded) {
  RegistrySandbox sandbox;
  TempDir dir, backups;
  const std::string program = dir.File("Reverezaviv.exe");
  ASSERT_TRUE(CopyFileA(BinFilePath("ReverezavivTest.exe").c_str(), program.c_str(), FALSE));
  ASSERT_TRUE(
      CopyFileA(BinFilePath("load_library.exe").c_str(), dir.File("load_library.exe").c_str(), FALSE));
  for (const char* name : {"RICHED32.DLL", "hhctrl.ocx"})
    ASSERT_TRUE(CopyFileA(BinFilePath("planted_library.dll").c_str(), dir.File(name).c_str(), FALSE));
  char overrides[512] = "";
  GetEnvironmentVariableA("WINEDLLOVERRIDES", overrides, sizeof overrides);
  if (std::string(overrides).find("riched32,hhctrl.ocx=n,b") == std::string::npos)
    GTEST_SKIP() << "needs the library override of its ctest entry";
  const std::string mark = dir.File("loaded.txt");
  ChildOptions options;
  options.environment = {{"PLANTED_LIBRARY_MARK", mark},
                         {kTestRegistryVariable, sandbox.ScratchPath()},
                         {kTestBackupsVariable, backups.path()}};

  // The control: a load by bare name takes the planted copy beside the program.
  for (const char* name : {"RICHED32.DLL", "hhctrl.ocx"}) {
    const ChildRun control = RunChildProcess(dir.File("load_library.exe"), name, options);
    EXPECT_EQ(0u, control.exitCode) << name;
    EXPECT_NE(std::string::npos, ReadBinaryFile(mark).find(dir.File(name)))
        << "the override did not work: " << name;
    DeleteFileA(mark.c_str());
  }

  options.whileRunning = AskForHelpThenEnd;
  RunChildProcess(program, "", options);
  EXPECT_EQ("", ReadBinaryFile(mark)) << "a planted library was loaded";
  EXPECT_TRUE(frameCameUp) << "the program did not come up with the system's libraries";
}
