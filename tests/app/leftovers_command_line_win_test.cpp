// /leftovers from outside: the built program runs as a child on the test's sandboxed registry (test
// hook) with a scratch backups folder, against a small corpus of true leftovers and traps.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/leftovers_command_line.h"
#include "app/leftovers_command_line_win.h"
#include "backup/backup_file_win.h"
#include "backup/leftover_set_win.h"
#include "catalogue/registry_win.h"
#include "app/test_registry_hook_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

struct ChildRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out, err;
};

// The test copy of the program when the build makes one, else the program itself.
std::string ProgramPath() {
  const std::string self = SelfExePath();
  const std::string folder = self.substr(0, self.find_last_of('\\') + 1);
  const std::string testCopy = folder + "ReverezavivTest.exe";
  return GetFileAttributesA(testCopy.c_str()) != INVALID_FILE_ATTRIBUTES ? testCopy
                                                                         : folder + "Reverezaviv.exe";
}

std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

ChildRun RunChild(const std::string& arguments, const std::string& registry, const std::string& backups) {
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
  si.hStdOutput = outWrite;
  si.hStdError = errWrite;
  std::string line = "\"" + ProgramPath() + "\" " + arguments;
  SetEnvironmentVariableA(kTestRegistryVariable, registry.c_str());
  SetEnvironmentVariableA(kTestBackupsVariable, backups.c_str());
  PROCESS_INFORMATION pi = {};
  const BOOL started =
      CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableA(kTestRegistryVariable, nullptr);
  SetEnvironmentVariableA(kTestBackupsVariable, nullptr);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  EXPECT_TRUE(started) << line;
  if (started) {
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

class LeftoversCommandLineTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir dir;
  TempDir backups;

  void AddSketch(const std::string& location) {
    sandbox.AddEntry(
        {"Sketch", {{"DisplayName", "Sketch Pad"}, {"InstallLocation", location}, {"UninstallString", "x"}}});
  }
  ChildRun Leftovers(const std::string& arguments) {
    return RunChild("/leftovers " + arguments, sandbox.ScratchPath(), backups.path());
  }
  std::string EntryLine() const {
    return "x\tkey\tHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sketch\tuninstall entry "
           "of "
           "Sketch Pad\r\n";
  }
};

TEST_F(LeftoversCommandLineTest, ListsTrueLeftoversAndNothingOfTheTraps) {
  dir.Touch("Sketch\\sketch.ini");
  dir.Touch("Other\\other.exe");
  // Registered without an uninstall command, so it is not listed: its folder is still its own.
  sandbox.AddEntry({"Other", {{"DisplayName", "Other"}, {"InstallLocation", dir.File("Other")}}});
  const struct {
    const char* what;
    std::string location;
    std::string expected;
  } cases[] = {
      {"its own folder", dir.File("Sketch"),
       "x\tfolder\t" + dir.File("Sketch") + "\tinstall location of Sketch Pad\r\n"},
      {"a folder holding another program's", dir.path(), ""},
      {"a drive root", "C:\\", ""},
      {"a path climbing out", dir.File("Sketch\\..\\.."), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AddSketch(c.location);
    const ChildRun run = Leftovers("HKLM:Sketch");
    EXPECT_EQ(static_cast<DWORD>(kLeftoversExitDone), run.exitCode) << run.err;
    EXPECT_EQ(c.expected + EntryLine(), run.out);
  }
}

TEST_F(LeftoversCommandLineTest, RemoveMovesTheCheckedItemsIntoARestorableSet) {
  const std::string settings = dir.Touch("Sketch\\sketch.ini", "zoom=2");
  AddSketch(dir.File("Sketch"));
  const ChildRun run = Leftovers("\"Sketch Pad\" /remove");
  ASSERT_EQ(static_cast<DWORD>(kLeftoversExitDone), run.exitCode) << run.err;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.File("Sketch").c_str()));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Sketch"));

  Backup_SetDirectoryForTests(backups.path().c_str());
  const std::vector<std::string> sets = LeftoverSet_List();
  ASSERT_EQ(1u, sets.size());
  std::string report;
  EXPECT_EQ(1, LeftoverSet_Restore(sets[0].c_str(), &report)) << report;
  Backup_SetDirectoryForTests(nullptr);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(settings.c_str()));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Sketch"));
}

TEST_F(LeftoversCommandLineTest, ExitCodesForWrongLinesUnknownAndAmbiguousEntries) {
  sandbox.AddEntries({{"Twin1", {{"DisplayName", "Twin"}, {"UninstallString", "x"}}},
                      {"Twin2", {{"DisplayName", "Twin"}, {"UninstallString", "y"}}}});
  const struct {
    const char* arguments;
    DWORD exitCode;
    const char* errFragment;
  } cases[] = {
      {"", kLeftoversExitBadCommandLine, "Usage: Reverezaviv.exe /leftovers"},
      {"Twin /bogus", kLeftoversExitBadCommandLine, "Unknown switch /bogus."},
      {"Twin", kLeftoversExitBadCommandLine, "HKLM:Twin2"},
      {"Nobody", kLeftoversExitNoEntry, "No program is registered as \"Nobody\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ChildRun run = Leftovers(c.arguments);
    EXPECT_EQ(c.exitCode, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find(c.errFragment)) << run.err;
    EXPECT_EQ("", run.out);
  }
}

}  // namespace
