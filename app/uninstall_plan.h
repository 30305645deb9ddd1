// What /uninstall decides for one entry, apart from running anything: which command it runs (the
// quiet one, the Windows Installer one, or the entry's own as the wizard runs it), how a finished run
// is judged, and the texts of its output and journal lines. removal_command_line_win.cpp runs the
// commands and asks the registry; everything here takes and returns plain data. Which program a
// command runs is decided by the one rule of shell/launch_command.h, with the machine's answers passed in.
#pragma once

#include <string>
#include <string_view>

#include "shell/launch_command.h"

// The uninstall values of an entry that choosing a command needs.
struct EntryCommands {
  std::string keyName;
  std::string uninstallString;       // "UninstallString"
  std::string quietUninstallString;  // "QuietUninstallString"
  bool windowsInstaller = false;     // "WindowsInstaller" = 1
};

struct ChosenCommand {
  bool runnable = false;
  std::string command;            // runnable: the command line to start
  bool windowsInstaller = false;  // runnable: the command is MsiExec's, whose exit codes mean more
  std::string reason;             // not runnable: why, for the output line
};

// A Windows Installer product code: "{" 8-4-4-4-12 hex digits "}".
bool IsProductCode(std::string_view text);

// How a command runs MsiExec, when it does: its program (by the launch rule) is named msiexec or
// msiexec.exe, or its first word is that name without a folder. Such a bare name is always the system
// folder's MsiExec, never one that a search finds beside the program or in the current folder
// (launch_command.h).
struct MsiCommand {
  bool isMsiExec = false;
  bool bareName = false;  // named without a folder
  std::string arguments;  // the rest of the command as it stands
  std::string code;       // the product code that /I or /X names; empty when none does
};
MsiCommand ReadMsiCommand(std::string_view command, const LaunchFileSystem& files);

// The product code of an MsiExec command ("MsiExec.exe /I{code}", "C:\...\msiexec /x {code} /qb", ...):
// false when the program is not MsiExec or no /I or /X names a code.
bool FindMsiProductCode(std::string_view command, const LaunchFileSystem& files, std::string* code);

// With quiet: the QuietUninstallString, else for a Windows Installer entry (the flag, or an MsiExec
// UninstallString) "<system folder>\msiexec.exe" /X{code} /qn /norestart: with no user interface a
// package that asks for a restart would otherwise restart the machine in the middle of a batch. Nothing
// else is guessed. Without quiet: the UninstallString. A command that names MsiExec without a folder
// runs the system folder's.
// `files` answers the questions of the launch rule in the entry's view, and names the system folder's
// MsiExec (without it no Windows Installer command is built).
ChosenCommand ChooseUninstallCommand(const EntryCommands& entry, bool quiet, const LaunchFileSystem& files);

enum class UninstallResult { Removed, Remained, Failed, NotFound, NoQuietWay, NotRun };

// The word of the output line: "removed", "remained", "failed", "not-found", "no-quiet-way", "not-run".
const char* UninstallResultName(UninstallResult result);
// The exit code a result asks for (removal_command_line.h); the run returns the highest.
int UninstallResultExitCode(UninstallResult result);

// How a run ended, as the runner saw it.
struct FinishedRun {
  bool started = false;
  std::string startError;  // !started: the system's reason
  bool timedOut = false;   // the limit ran out with the uninstaller or what it started still running
  double timeoutMinutes = 0;
  unsigned long exitCode = 0;  // of the process started, when it ended
  bool windowsInstaller = false;
  bool entryGone = false;  // the entry is no longer in the list afterwards (also after a time-out)
  // The system's text for exitCode, empty when it has none. Only MsiExec's codes are the system's
  // error codes; another uninstaller's 2 is no "file not found", so the runner asks only for those.
  std::string exitCodeText;
};

struct UninstallOutcome {
  UninstallResult result = UninstallResult::Failed;
  std::string detail;
};

// Windows Installer's 3010 and 1641 (done, a restart completes it) count as removed with the detail
// "restart needed". Whatever the exit code, an entry still in the list is never called removed. A time
// limit that ran out with the entry gone is a removal: the uninstaller did its work and left something
// running.
UninstallOutcome JudgeUninstallRun(const FinishedRun& run);

// "<result>\t<entry>\t<detail>\r\n"; tabs and every line break (CR, LF, VT, FF, the separators
// 0x1C-0x1E, and U+0085, U+2028, U+2029 in UTF-8) inside the fields become blanks, so a script can
// always split the line in three.
std::string UninstallOutputLine(UninstallResult result, std::string_view entry, std::string_view detail);

// "<time>\t<entry>\t<step>\t<result>\r\n", fields cleaned the same way.
std::string JournalLine(std::string_view time, std::string_view entry, std::string_view step,
                        std::string_view result);
