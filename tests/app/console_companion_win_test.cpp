// The console companion as a console runs it. With the recording helper standing in for the program
// beside it, what the program is given shows exactly; with the real program, its output and exit code
// come through the companion as they would in cmd.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/removal_command_line.h"
#include "tests/support/child_process_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

std::string ReadFileText(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    std::fclose(f);
  }
  return text;
}

// Runs "<companion>" <arguments> with its standard output and error on pipes, as a console would.
ChildRun RunCompanion(const std::string& companion, const std::string& arguments) {
  return RunChildProcess(companion, arguments);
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
    SetEnvironmentVariableA("RECORD_ARGS_EXIT", "5");
    SetEnvironmentVariableA("__COMPAT_LAYER", "HighDpiAware");
    const ChildRun run = RunCompanion(companion, args);
    SetEnvironmentVariableA("RECORD_ARGS_OUT", nullptr);
    SetEnvironmentVariableA("RECORD_ARGS_LAYER", nullptr);
    SetEnvironmentVariableA("RECORD_ARGS_EXIT", nullptr);
    SetEnvironmentVariableA("__COMPAT_LAYER", nullptr);
    EXPECT_EQ(5u, run.exitCode) << args;
    const std::string expected = "\"" + dir.File("Reverezaviv.exe") + "\"" + (args.empty() ? "" : " " + args);
    EXPECT_EQ(expected, ReadFileText(dir.File("args.txt"))) << args;
    EXPECT_EQ("RunAsInvoker HighDpiAware", ReadFileText(dir.File("layer.txt"))) << args;
    DeleteFileA(dir.File("args.txt").c_str());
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
