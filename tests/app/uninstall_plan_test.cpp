#include "app/uninstall_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace {
constexpr char kCode[] = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
}

TEST(UninstallPlan, ProductCodesOfMsiExecCommands) {
  const std::string code = kCode;
  const std::pair<std::string, std::string> cases[] = {
      {"MsiExec.exe /X" + code, code},
      {"MsiExec.exe /I" + code, code},
      {"msiexec /x " + code + " /qb", code},
      {"\"C:\\Windows\\System32\\msiexec.exe\" -i\"" + code + "\"", code},
      {"C:\\WINDOWS\\system32\\MSIEXEC.EXE /norestart /X" + code, code},
      {"MsiExec.exe /X{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F}", ""},  // one digit short
      {"MsiExec.exe /X0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", ""},   // no braces
      {"MsiExec.exe /P" + code, ""},                                // a patch, not a product
      {"MsiExec.exe /qn/X" + code, ""},                             // an option inside another
      {"C:\\App\\uninst.exe /X" + code, ""},                        // not MsiExec
      {"C:\\msiexec\\uninst.exe /X" + code, ""},
      {"MsiExec.exe", ""},
      {"", ""},
  };
  for (const auto& [command, expected] : cases) {
    std::string found;
    EXPECT_EQ(!expected.empty(), FindMsiProductCode(command, &found)) << command;
    EXPECT_EQ(expected, found) << command;
  }
}

TEST(UninstallPlan, QuietMeansADeclaredQuietWayAndNothingGuessed) {
  const std::string code = kCode;
  struct Case {
    const char* what;
    EntryCommands entry;
    bool quiet;
    bool runnable;
    std::string command;
    bool windowsInstaller;
  } cases[] = {
      {"quiet string",
       {"App", "C:\\App\\u.exe", "C:\\App\\u.exe /S"},
       true,
       true,
       "C:\\App\\u.exe /S",
       false},
      {"quiet string wins over msi",
       {code, "MsiExec.exe /I" + code, "MsiExec.exe /X" + code + " /qb!", true},
       true,
       true,
       "MsiExec.exe /X" + code + " /qb!",
       true},
      {"msi by its command",
       {"App", "MsiExec.exe /I" + code, ""},
       true,
       true,
       "MsiExec.exe /X" + code + " /qn",
       true},
      {"msi by flag and key",
       {code, "C:\\Windows\\Installer\\setup.exe", "", true},
       true,
       true,
       "MsiExec.exe /X" + code + " /qn",
       true},
      {"msi flag without a code", {"App", "C:\\App\\setup.exe", "", true}, true, false, "", false},
      {"nsis without /S declared", {"App", "\"C:\\App\\uninst.exe\"", ""}, true, false, "", false},
      {"blank quiet string", {"App", "C:\\App\\u.exe", "   "}, true, false, "", false},
      {"not quiet: as the wizard",
       {code, "MsiExec.exe /I" + code, "C:\\q.exe", true},
       false,
       true,
       "MsiExec.exe /I" + code,
       true},
      {"not quiet: plain",
       {"App", "\"C:\\App\\uninst.exe\"", "C:\\q.exe"},
       false,
       true,
       "\"C:\\App\\uninst.exe\"",
       false},
      {"not quiet: nothing", {"App", " ", ""}, false, false, "", false},
  };
  for (const Case& c : cases) {
    const ChosenCommand chosen = ChooseUninstallCommand(c.entry, c.quiet);
    EXPECT_EQ(c.runnable, chosen.runnable) << c.what;
    EXPECT_EQ(c.command, chosen.command) << c.what;
    EXPECT_EQ(c.windowsInstaller, chosen.windowsInstaller) << c.what;
    EXPECT_EQ(c.runnable, chosen.reason.empty()) << c.what;
  }
}

TEST(UninstallPlan, ARunIsJudgedByWhetherTheEntryIsGone) {
  auto run = [](bool gone, unsigned long exitCode, bool msi) {
    FinishedRun r;
    r.started = true;
    r.entryGone = gone;
    r.exitCode = exitCode;
    r.windowsInstaller = msi;
    return r;
  };
  FinishedRun notStarted;
  notStarted.startError = "The system cannot find the file specified";
  FinishedRun timedOut = run(false, 0, false);
  timedOut.timedOut = true;
  timedOut.timeoutMinutes = 0.5;
  struct Case {
    const char* what;
    FinishedRun run;
    UninstallResult result;
    std::string detail;
  } cases[] = {
      {"gone", run(true, 0, false), UninstallResult::Removed, "exit code 0"},
      {"gone despite an error code", run(true, 2, false), UninstallResult::Removed, "exit code 2"},
      {"msi restart", run(true, 3010, true), UninstallResult::Removed, "restart needed"},
      {"msi restart started", run(true, 1641, true), UninstallResult::Removed, "restart needed"},
      {"3010 of another uninstaller", run(true, 3010, false), UninstallResult::Removed, "exit code 3010"},
      {"msi restart, entry still there", run(false, 3010, true), UninstallResult::Remained,
       "restart needed; the entry is still in the list"},
      {"failed", run(false, 1603, true), UninstallResult::Failed,
       "exit code 1603; the entry is still in the list"},
      {"ended well, entry still there", run(false, 0, false), UninstallResult::Remained,
       "exit code 0, but the entry is still in the list"},
      {"timed out", timedOut, UninstallResult::Failed,
       "still running after 0.5 minutes; nothing was stopped"},
      {"not started", notStarted, UninstallResult::Failed,
       "the uninstaller could not be started: The system cannot find the file specified"},
  };
  for (const Case& c : cases) {
    const UninstallOutcome outcome = JudgeUninstallRun(c.run);
    EXPECT_EQ(c.result, outcome.result) << c.what;
    EXPECT_EQ(c.detail, outcome.detail) << c.what;
  }
}

TEST(UninstallPlan, ResultsNameTheirWordAndExitCode) {
  const struct {
    UninstallResult result;
    const char* word;
    int exitCode;
  } cases[] = {
      {UninstallResult::Removed, "removed", 0},         {UninstallResult::NotFound, "not-found", 3},
      {UninstallResult::Remained, "remained", 4},       {UninstallResult::Failed, "failed", 4},
      {UninstallResult::NoQuietWay, "no-quiet-way", 5},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.word, UninstallResultName(c.result));
    EXPECT_EQ(c.exitCode, UninstallResultExitCode(c.result)) << c.word;
  }
}

TEST(UninstallPlan, LinesAlwaysSplitIntoTheirFields) {
  EXPECT_EQ("failed\tA\tB  C\r\n", UninstallOutputLine(UninstallResult::Failed, "A", "B\r\nC"));
  EXPECT_EQ("removed\tTab bed\t\r\n", UninstallOutputLine(UninstallResult::Removed, "Tab\tbed", ""));
  EXPECT_EQ("2026-01-02 03:04:05\tA B\tuninstall\tstart HKLM:A: u.exe /S\r\n",
            JournalLine("2026-01-02 03:04:05", "A\nB", "uninstall", "start HKLM:A: u.exe /S"));
}
