// The console companion as a console runs it. With the recording helper standing in for the program
// beside it, what the program is given shows exactly; with the real program, its output and exit code
// come through the companion as they would in cmd.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/leftovers_command_line_win.h"
#include "app/removal_command_line.h"
#include "app/test_registry_hook_win.h"
#include "tests/support/child_process_win.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

// Runs "<companion>" <arguments> with its standard output and error on pipes, as a console would.
ChildRun RunCompanion(const std::string& companion, const std::string& arguments) {
  return RunChildProcess(companion, arguments);
}

// The variables of a recorded environment, one NAME=value a line.
bool HasVariable(const std::string& environment, const std::string& variable) {
  return ("\n" + environment).find("\n" + variable + "\n") != std::string::npos;
}

}  // namespace

TEST(ConsoleCompanion, GivesTheProgramItsArgumentsUntouchedAtTheCallersRights) {
  TempDir dir;
  const std::string companion = dir.File("Reverezaviv.com");
  ASSERT_TRUE(CopyFileA(BinFilePath("Reverezaviv.com").c_str(), companion.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(BinFilePath("record_args.exe").c_str(), dir.File("Reverezaviv.exe").c_str(), FALSE));
  const std::string arguments[] = {
      "/uninstall \"Aurora Sketchpad\" HKLM:{0F1E2D3C} /quiet",
      "/restore \"C:\\Backups\\x y\\\\\" \\\"q\\\" tail\\\\",
      "",
  };
  for (const std::string& args : arguments) {
    SetEnvironmentVariableA("RECORD_ARGS_OUT", dir.File("args.txt").c_str());
    SetEnvironmentVariableA("RECORD_ARGS_LAYER", dir.File("layer.txt").c_str());
    SetEnvironmentVariableA("RECORD_ARGS_ENV", dir.File("env.txt").c_str());
    SetEnvironmentVariableA("RECORD_ARGS_EXIT", "5");
    SetEnvironmentVariableA("__COMPAT_LAYER", "HighDpiAware");
    const ChildRun run = RunCompanion(companion, args);
    SetEnvironmentVariableA("RECORD_ARGS_OUT", nullptr);
    SetEnvironmentVariableA("RECORD_ARGS_LAYER", nullptr);
    SetEnvironmentVariableA("RECORD_ARGS_ENV", nullptr);
    SetEnvironmentVariableA("RECORD_ARGS_EXIT", nullptr);
    SetEnvironmentVariableA("__COMPAT_LAYER", nullptr);
    EXPECT_EQ(5u, run.exitCode) << args;
    const std::string expected = "\"" + dir.File("Reverezaviv.exe") + "\"" + (args.empty() ? "" : " " + args);
    EXPECT_EQ(expected, ReadBinaryFile(dir.File("args.txt"))) << args;
    EXPECT_EQ("RunAsInvoker HighDpiAware", ReadBinaryFile(dir.File("layer.txt"))) << args;
    // and the caller's own layer, for what the program starts
    EXPECT_TRUE(
        HasVariable(ReadBinaryFile(dir.File("env.txt")), "REVEREZAVIV_CALLER_LAYER=set:HighDpiAware"));
    DeleteFileA(dir.File("args.txt").c_str());
  }
}

// "C:\"Program Files"\R\Reverezaviv.com" is one name to the C runtime: none of it may reach the
// program as an argument (the rest of its own path made the program open its window).
TEST(ConsoleCompanion, FindsTheEndOfItsNameAsTheCRuntimeDoes) {
  TempDir dir;
  const std::string folder = dir.File("Program Files");
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string companion = folder + "\\Reverezaviv.com";
  ASSERT_TRUE(CopyFileA(BinFilePath("Reverezaviv.com").c_str(), companion.c_str(), FALSE));
  ASSERT_TRUE(
      CopyFileA(BinFilePath("record_args.exe").c_str(), (folder + "\\Reverezaviv.exe").c_str(), FALSE));
  std::string line = dir.path() + "\\\"Program Files\"\\Reverezaviv.com /uninstall X";
  SetEnvironmentVariableA("RECORD_ARGS_OUT", dir.File("args.txt").c_str());
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessA(companion.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableA("RECORD_ARGS_OUT", nullptr);
  ASSERT_TRUE(started);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 30000));
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  EXPECT_EQ("\"" + folder + "\\Reverezaviv.exe\" /uninstall X", ReadBinaryFile(dir.File("args.txt")));
}

// What the program starts runs exactly as the caller would have run it: an uninstaller that needs
// administrator rights must fail with 740 rather than run without them under RunAsInvoker. Wine ignores
// compatibility layers, so what is checked is the environment the uninstaller receives.
TEST(ConsoleCompanion, UninstallersGetTheCallersOwnCompatibilityLayer) {
  RegistrySandbox sandbox;
  TempDir dir, backups;
  const std::string companion = dir.File("Reverezaviv.com");
  ASSERT_TRUE(CopyFileA(BinFilePath("Reverezaviv.com").c_str(), companion.c_str(), FALSE));
  ASSERT_TRUE(
      CopyFileA(BinFilePath("ReverezavivTest.exe").c_str(), dir.File("Reverezaviv.exe").c_str(), FALSE));
  sandbox.AddEntry(
      {"Rec",
       {{"DisplayName", "Recorder"}, {"UninstallString", "\"" + BinFilePath("record_args.exe") + "\""}}});
  const struct {
    const char* callerLayer;  // null: none
    bool throughCompanion;
    const char* expected;
  } cases[] = {
      {nullptr, true, "<unset>"},
      {"HighDpiAware", true, "HighDpiAware"},
      {"RunAsAdmin", true, "RunAsAdmin"},
      {"RunAsInvoker Win7RTM", true, "RunAsInvoker Win7RTM"},
      // Started without the companion, the program hands on what it was given.
      {"HighDpiAware", false, "HighDpiAware"},
      {nullptr, false, "<unset>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.callerLayer ? c.callerLayer : "(none)") +
                 (c.throughCompanion ? "" : ", direct"));
    DeleteFileA(dir.File("layer.txt").c_str());
    SetEnvironmentVariableA("__COMPAT_LAYER", c.callerLayer);
    const ChildRun run =
        RunChildProcess(c.throughCompanion ? companion : dir.File("Reverezaviv.exe"), "/uninstall HKLM:Rec",
                        {{{kTestRegistryVariable, sandbox.ScratchPath()},
                          {kTestBackupsVariable, backups.path()},
                          {"RECORD_ARGS_OUT", dir.File("args.txt")},
                          {"RECORD_ARGS_LAYER", dir.File("layer.txt")},
                          {"RECORD_ARGS_ENV", dir.File("env.txt")}}});
    SetEnvironmentVariableA("__COMPAT_LAYER", nullptr);
    EXPECT_EQ("remained\tHKLM:Rec\texit code 0, but the entry is still in the list\r\n", run.out) << run.err;
    EXPECT_EQ(c.expected, ReadBinaryFile(dir.File("layer.txt")));
    EXPECT_EQ(std::string::npos, ReadBinaryFile(dir.File("env.txt")).find("REVEREZAVIV_CALLER_LAYER"));
  }
}

TEST(ConsoleCompanion, TheProgramsOutputAndExitCodeComeThrough) {
  const std::string companion = BinFilePath("Reverezaviv.com");
  const ChildRun usage = RunCompanion(companion, "/?");
  EXPECT_EQ(0u, usage.exitCode);
  EXPECT_EQ(CommandLineUsage(), usage.out);
  EXPECT_EQ("", usage.err);

  const ChildRun wrong = RunCompanion(companion, "/restore a \"b c\"");
  EXPECT_EQ(2u, wrong.exitCode);
  EXPECT_EQ("", wrong.out);
  EXPECT_EQ(0u, wrong.err.find("Reverezaviv: More than one backup is named: \"a\" and \"b c\".\r\n"))
      << wrong.err;
}

TEST(ConsoleCompanion, WithoutTheProgramBesideItItSaysSoAndFails) {
  TempDir dir;
  const std::string companion = dir.File("Reverezaviv.com");
  ASSERT_TRUE(CopyFileA(BinFilePath("Reverezaviv.com").c_str(), companion.c_str(), FALSE));
  const ChildRun run = RunCompanion(companion, "/?");
  EXPECT_EQ(1u, run.exitCode);
  EXPECT_NE(std::string::npos, run.err.find("could not be started")) << run.err;
}
