/*
 * Tests how an uninstall is planned and judged: finding a Windows Installer product code in an
 * uninstall command, choosing the command a quiet or interactive run starts, deciding the result
 * of a finished run, and each result's word, exit code and tab-separated output line. FakeMachine
 * supplies the LaunchFileSystem the planning code asks. That is a file-or-folder check, an
 * executable search, a folder check and the system MsiExec path, so no real files are consulted.
 */
#include "app/uninstall_plan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
constexpr char kCode[] = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
constexpr char kSystemMsiExec[] = "C:\\Windows\\system32\\msiexec.exe";

// The machine as the launch rule asks it: files, folders, and what the executable search finds. A
// planted MsiExec.exe lies in the current folder and beside the program, where the search looks first.
struct FakeMachine {
  // The system MsiExec appears in two case spellings, beside a folder named msiexec that holds
  // another program and a msiexec.exe in a path with blanks.
  std::set<std::string> files = {"C:\\Windows\\System32\\msiexec.exe",
                                 "C:\\WINDOWS\\system32\\MSIEXEC.EXE",
                                 "C:\\App\\uninst.exe",
                                 "C:\\msiexec\\uninst.exe",
                                 "C:\\Program Files (x86)\\Odd Tools\\msiexec.exe",
                                 "MsiExec.exe"};
  std::set<std::string> folders = {"C:\\Program Files"};

  // The exists check accepts files and folders alike. The search fails for any name with a
  // backslash and turns every bare name into the planted copy under C:\Downloads. The folder check
  // sees only folders, and the last member is the system MsiExec path.
  LaunchFileSystem Files() const {
    return {[this](const std::string& p) { return files.count(p) > 0 || folders.count(p) > 0; },
            [](const std::string& name, std::string* full) {
              // A name with a folder is looked for there alone.
              if (name.find('\\') != std::string::npos) return false;
              *full = "C:\\Downloads\\" + name;  // the planted one
              return true;
            },
            [this](const std::string& p) { return folders.count(p) > 0; }, kSystemMsiExec};
  }
};

// The form every command the program builds itself takes: the system MsiExec path in quotes, a
// blank, then the arguments.
std::string System(const std::string& arguments) {
  return "\"" + std::string(kSystemMsiExec) + "\" " + arguments;
}

}  // namespace

TEST(UninstallPlan, ProductCodesOfMsiExecCommands) {
  const FakeMachine machine;
  const std::string code = kCode;
  // A code counts only after /X or /I, in either case or with a dash, with or without a blank or
  // quotes before it, and only when the command's program resolves to an existing msiexec.exe.
  const std::pair<std::string, std::string> cases[] = {
      {"MsiExec.exe /X" + code, code},
      {"MsiExec.exe /I" + code, code},
      {"msiexec /x " + code + " /qb", code},
      {"\"C:\\Windows\\System32\\msiexec.exe\" -i\"" + code + "\"", code},
      {"C:\\WINDOWS\\system32\\MSIEXEC.EXE /norestart /X" + code, code},
      // Unquoted, in a folder whose first word names another folder: the program is the file.
      {"C:\\Program Files (x86)\\Odd Tools\\msiexec.exe /x" + code, code},
      {"MsiExec.exe /X{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F}", ""},  // one digit short
      {"MsiExec.exe /X0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", ""},   // no braces
      {"MsiExec.exe /P" + code, ""},                                // a patch, not a product
      {"MsiExec.exe /qn/X" + code, ""},                             // an option inside another
      {"C:\\App\\uninst.exe /X" + code, ""},                        // not MsiExec
      {"C:\\msiexec\\uninst.exe /X" + code, ""},
      {"C:\\Gone\\msiexec.exe /X" + code, ""},  // no such program
      {"MsiExec.exe", ""},
      {"", ""},
  };
  for (const auto& [command, expected] : cases) {
    std::string found;
    // The function returns true exactly when a code is found, and found must stay empty otherwise.
    EXPECT_EQ(!expected.empty(), FindMsiProductCode(command, machine.Files(), &found)) << command;
    EXPECT_EQ(expected, found) << command;
  }
}

TEST(UninstallPlan, QuietMeansADeclaredQuietWayAndNothingGuessed) {
  const FakeMachine machine;
  const std::string code = kCode;
  struct Case {
    const char* what;
    // Each entry is given as key name, uninstall string, quiet uninstall string and, where
    // present, the Windows Installer flag.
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
      // MsiExec named without a folder is the system folder's, never one planted beside the program
      // or in the current folder.
      {"quiet string wins over msi",
       {code, "MsiExec.exe /I" + code, "MsiExec.exe /X" + code + " /qb!", true},
       true,
       true,
       System("/X" + code + " /qb!"),
       true},
      // Built by the program itself: no restart in the middle of a batch.
      {"msi by its command",
       {"App", "MsiExec.exe /I" + code, ""},
       true,
       true,
       System("/X" + code + " /qn /norestart"),
       true},
      {"msi by flag and key",
       {code, "C:\\Windows\\Installer\\setup.exe", "", true},
       true,
       true,
       System("/X" + code + " /qn /norestart"),
       true},
      {"msi by a full path with blanks",
       {"App", "C:\\Program Files (x86)\\Odd Tools\\msiexec.exe /I" + code, ""},
       true,
       true,
       System("/X" + code + " /qn /norestart"),
       true},
      {"msi flag without a code", {"App", "C:\\App\\setup.exe", "", true}, true, false, "", false},
      {"nsis without /S declared", {"App", "\"C:\\App\\uninst.exe\"", ""}, true, false, "", false},
      {"blank quiet string", {"App", "C:\\App\\u.exe", "   "}, true, false, "", false},
      {"not quiet: as the wizard",
       {code, "MsiExec.exe /I" + code, "C:\\q.exe", true},
       false,
       true,
       System("/I" + code),
       true},
      {"not quiet: a full path stays",
       {code, "C:\\Windows\\System32\\msiexec.exe /I" + code, "", true},
       false,
       true,
       "C:\\Windows\\System32\\msiexec.exe /I" + code,
       true},
      {"not quiet: plain",
       {"App", "\"C:\\App\\uninst.exe\"", "C:\\q.exe"},
       false,
       true,
       "\"C:\\App\\uninst.exe\"",
       false},
      {"not quiet: nothing", {"App", " ", ""}, false, false, "", false},
  };
  // Quiet takes a non-blank quiet string as it is, except that a bare MsiExec becomes the system
  // path. Failing that, a product code, from the command or from the flag with a code as the key
  // name, gives /X with /qn /norestart; anything else is not runnable. Interactive keeps the
  // uninstall string, with a bare MsiExec likewise pointed at the system folder. A reason is given
  // exactly when the command is not runnable.
  for (const Case& c : cases) {
    const ChosenCommand chosen = ChooseUninstallCommand(c.entry, c.quiet, machine.Files());
    EXPECT_EQ(c.runnable, chosen.runnable) << c.what;
    EXPECT_EQ(c.command, chosen.command) << c.what;
    EXPECT_EQ(c.windowsInstaller, chosen.windowsInstaller) << c.what;
    EXPECT_EQ(c.runnable, chosen.reason.empty()) << c.what;
  }
  // Without the system folder's MsiExec nothing is built: a search would find whatever lies nearest.
  LaunchFileSystem unknown = machine.Files();
  // An empty system MsiExec path stands for a machine where it could not be located.
  unknown.systemMsiExec.clear();
  const ChosenCommand none = ChooseUninstallCommand({"App", "MsiExec.exe /I" + code, ""}, true, unknown);
  EXPECT_FALSE(none.runnable);
  EXPECT_EQ("MsiExec.exe was not found in the system folder", none.reason);
}

TEST(UninstallPlan, ARunIsJudgedByWhetherTheEntryIsGone) {
  // Builds a run that started, with the given entry state, exit code and Windows Installer flag.
  auto run = [](bool gone, unsigned long exitCode, bool msi) {
    FinishedRun r;
    r.started = true;
    r.entryGone = gone;
    r.exitCode = exitCode;
    r.windowsInstaller = msi;
    return r;
  };
  // Left at its defaults apart from the error, so started stays unset.
  FinishedRun notStarted;
  notStarted.startError = "The system cannot find the file specified";
  FinishedRun timedOut = run(false, 0, false);
  timedOut.timedOut = true;
  timedOut.timeoutMinutes = 0.5;
  FinishedRun explained = run(false, 1605, true);
  explained.exitCodeText = "This action is only valid for products that are currently installed.";
  FinishedRun explainedGone = run(true, 1603, true);
  explainedGone.exitCodeText = "Fatal error during installation.";
  FinishedRun timedOutGone = run(true, 0, true);
  timedOutGone.timedOut = true;
  timedOutGone.timeoutMinutes = 1;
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
      {"a failure the system explains", explained, UninstallResult::Failed,
       "exit code 1605: This action is only valid for products that are currently installed.; the entry is "
       "still in the list"},
      {"gone, explained", explainedGone, UninstallResult::Removed,
       "exit code 1603: Fatal error during installation."},
      {"ended well, entry still there", run(false, 0, false), UninstallResult::Remained,
       "exit code 0, but the entry is still in the list"},
      {"timed out", timedOut, UninstallResult::Failed,
       "still running after 0.5 minutes; nothing was stopped"},
      {"timed out with the entry gone", timedOutGone, UninstallResult::Removed,
       "the uninstaller was still running after 1 minute"},
      {"not started", notStarted, UninstallResult::Failed,
       "the uninstaller could not be started: The system cannot find the file specified"},
  };
  // An entry that is gone means Removed whatever the exit code or timeout. Otherwise 3010 from
  // Windows Installer or exit code 0 means Remained, and every other case means Failed, with ";
  // the entry is still in the list" added where shown. 3010 and 1641 read as a restart only from
  // Windows Installer. A system explanation follows the code after a colon, and one timeout minute
  // is written in the singular.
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
      {UninstallResult::NoQuietWay, "no-quiet-way", 5}, {UninstallResult::NotRun, "not-run", 1},
  };
  for (const auto& c : cases) {
    // Remained and Failed share exit code 4, so only the word tells them apart.
    EXPECT_STREQ(c.word, UninstallResultName(c.result));
    EXPECT_EQ(c.exitCode, UninstallResultExitCode(c.result)) << c.word;
  }
}

TEST(UninstallPlan, LinesAlwaysSplitIntoTheirFields) {
  // CR and LF each become a blank, so a field cannot start a new line.
  EXPECT_EQ("failed\tA\tB  C\r\n", UninstallOutputLine(UninstallResult::Failed, "A", "B\r\nC"));
  // Every line break a script's reader may split on: VT, FF, the separators 0x1C-0x1E, and NEL, LS, PS
  // in UTF-8, each one blank.
  EXPECT_EQ("removed\tA B C D E F G H I\t\r\n", UninstallOutputLine(UninstallResult::Removed,
                                                                    "A\vB\fC\x1c"
                                                                    "D\x1d"
                                                                    "E\x1e"
                                                                    "F\xc2\x85G\xe2\x80\xa8H\xe2\x80\xa9I",
                                                                    ""));
  // Other characters of the same bytes' neighbourhood stay: é, the ellipsis U+2026, a lone 0x85.
  EXPECT_EQ("not-run\tcaf\xc3\xa9 \xe2\x80\xa6 \x85\tx\r\n",
            UninstallOutputLine(UninstallResult::NotRun, "caf\xc3\xa9 \xe2\x80\xa6 \x85", "x"));
  // A tab inside a field becomes a blank, so the tabs that separate fields stay the only ones.
  EXPECT_EQ("removed\tTab bed\t\r\n", UninstallOutputLine(UninstallResult::Removed, "Tab\tbed", ""));
  // A journal line joins four fields with tabs and ends in CR LF; the line break inside the second
  // field becomes a blank.
  EXPECT_EQ("2026-01-02 03:04:05\tA B\tuninstall\tstart HKLM:A: u.exe /S\r\n",
            JournalLine("2026-01-02 03:04:05", "A\nB", "uninstall", "start HKLM:A: u.exe /S"));
}
