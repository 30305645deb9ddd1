/*
 * Decides, from plain data only, which command an uninstall runs and how its finished run is
 * judged, and builds the output and journal lines. ReadMsiCommand finds whether a command runs
 * MsiExec, either by its bare first word or by the launch rule's program, and takes the product
 * code that follows /I or /X. ChooseUninstallCommand uses it twice: to replace a bare MsiExec name
 * with the system folder's path, and to build a quiet /X command when no QuietUninstallString
 * exists. JudgeUninstallRun turns a FinishedRun into a result and a detail. The line builders pass
 * every field through Clean, so no field can add a column or a line.
 */
#include "app/uninstall_plan.h"

#include <cstdio>
#include <vector>

#include "app/removal_command_line.h"
#include "catalogue/text_rules.h"

namespace {

// These restart codes are read only for a run whose command was MsiExec's (JudgeUninstallRun).
constexpr unsigned long kMsiRestartRequired = 3010;
constexpr unsigned long kMsiRestartStarted = 1641;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// What separates the words of a command line for the launch rule (launch_command.h).
bool IsLaunchSeparator(char c) { return c >= 1 && c <= 32; }

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The product code after the first /I or /X (or -I, -X) that starts a word of the arguments.
std::string ProductCodeIn(std::string_view rest) {
  for (std::size_t i = 0; i + 1 < rest.size(); ++i) {
    // A switch counts only at the start of the text or after a blank, tab or quote, so the '/' in
    // a path such as C:/x is not taken as /X.
    const bool atToken = i == 0 || IsSeparator(rest[i - 1]) || rest[i - 1] == '"';
    if (!atToken || (rest[i] != '/' && rest[i] != '-')) continue;
    const char option = FoldLowerA(rest[i + 1]);
    if (option != 'i' && option != 'x') continue;
    // j starts right after the option letter, so both "/I{code}" and "/x "{code}"" reach the '{'
    // once blanks and quotes are skipped.
    std::size_t j = i + 2;
    while (j < rest.size() && (IsSeparator(rest[j]) || rest[j] == '"')) ++j;
    // The first switch followed by a well-formed code wins; a switch followed by anything else is
    // passed over and the search goes on.
    if (j + 38 <= rest.size() && IsProductCode(rest.substr(j, 38))) return std::string(rest.substr(j, 38));
  }
  return std::string();
}

std::string Quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

// The command as it runs, and as the journal shows it: MsiExec named without a folder is the system
// folder's.
std::string AsRun(std::string_view command, const MsiCommand& msi, const LaunchFileSystem& files) {
  // Only a bare name is rewritten. A command that names MsiExec with a folder, or any command when
  // no system MsiExec is known, runs exactly as written.
  if (!msi.bareName || files.systemMsiExec.empty()) return std::string(command);
  return Quoted(files.systemMsiExec) + (msi.arguments.empty() ? "" : " " + msi.arguments);
}

// A line break of any kind at text[i]: its length in bytes, 0 when there is none. The output is read
// line by line by scripts whose idea of a line may be any of these.
std::size_t LineBreakAt(std::string_view text, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  // Tab is in this list, so a tab inside a field cannot create an extra column.
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || (c >= 0x1C && c <= 0x1E)) return 1;
  if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
    return 2;  // U+0085
  if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
      (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
    return 3;  // U+2028, U+2029
  return 0;
}

// Each break becomes one blank, whatever its length: "a\r\nb" gives "a  b" with two blanks, while
// the three bytes of U+2028 give a single blank.
std::string Clean(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size();) {
    const std::size_t length = LineBreakAt(field, i);
    if (length) {
      text.push_back(' ');
      i += length;
    } else {
      text.push_back(field[i++]);
    }
  }
  return text;
}

// "exit code <code>", and for a failure the system explains, "exit code <code>: <its text>".
std::string ExitCodeText(unsigned long code, const std::string& meaning = std::string()) {
  char text[32];
  std::snprintf(text, sizeof text, "exit code %lu", code);
  // A zero code never carries the text, even when one is passed.
  return code != 0 && !meaning.empty() ? std::string(text) + ": " + meaning : std::string(text);
}

std::string MinutesText(double minutes) {
  char text[48];
  // %g prints 30 as "30 minutes", 1 as "1 minute" and 2.5 as "2.5 minutes".
  std::snprintf(text, sizeof text, "%g minute%s", minutes, minutes == 1 ? "" : "s");
  return text;
}

}  // namespace

bool IsProductCode(std::string_view text) {
  // Positions 9, 14, 19 and 24 must be dashes, and the other 32 characters between the braces must
  // be hex digits in either case.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != '-' : !IsHexDigit(text[i])) return false;
  }
  return true;
}

MsiCommand ReadMsiCommand(std::string_view command, const LaunchFileSystem& files) {
  MsiCommand msi;
  // Only the text before the first NUL is read.
  command = command.substr(0, command.find('\0'));
  const std::vector<CommandLineToken> tokens = TokeniseCommandLine(command);
  if (tokens.empty()) return msi;
  const std::string_view first = command.substr(tokens[0].begin, tokens[0].end - tokens[0].begin);
  // A bare msiexec first word is recognised from the tokens alone, before the launch rule or the
  // file system is asked.
  if (IsBareMsiExecName(first)) {
    msi.isMsiExec = msi.bareName = true;
    std::size_t at = tokens[0].next;
    while (at < command.size() && IsLaunchSeparator(command[at])) ++at;
    msi.arguments.assign(command.substr(at));
  } else {
    const LaunchTarget target = FindLaunchTarget(command, files);
    // A launch error, a target that is a folder, or any other program leaves isMsiExec false and
    // the code empty.
    if (target.error || target.folder || !IsBareMsiExecName(FileNameOf(target.program))) return msi;
    msi.isMsiExec = true;
    msi.arguments = target.arguments;
  }
  msi.code = ProductCodeIn(msi.arguments);
  return msi;
}

bool FindMsiProductCode(std::string_view command, const LaunchFileSystem& files, std::string* code) {
  const MsiCommand msi = ReadMsiCommand(command, files);
  if (msi.code.empty()) return false;
  *code = msi.code;
  return true;
}

ChosenCommand ChooseUninstallCommand(const EntryCommands& entry, bool quiet, const LaunchFileSystem& files) {
  ChosenCommand chosen;
  // The entry's own command is used when not quiet, or when quiet with a QuietUninstallString that
  // has visible characters. Only quiet without one falls through to building an MsiExec command.
  if (!quiet || STR_HasVisibleCharsA(entry.quietUninstallString.c_str())) {
    const std::string& command = quiet ? entry.quietUninstallString : entry.uninstallString;
    // Reached with an empty command only when not quiet; an UninstallString of blanks alone is
    // refused rather than started.
    if (!STR_HasVisibleCharsA(command.c_str())) {
      chosen.reason = "the entry names no uninstall command";
      return chosen;
    }
    const MsiCommand msi = ReadMsiCommand(command, files);
    chosen.runnable = true;
    chosen.command = AsRun(command, msi, files);
    // The flag means a code was found, so an MsiExec command without /I or /X does not get the
    // MsiExec reading of its exit codes.
    chosen.windowsInstaller = !msi.code.empty();
    return chosen;
  }
  // A Windows Installer entry's key name is its product code; its UninstallString usually names it too.
  std::string code = ReadMsiCommand(entry.uninstallString, files).code;
  // The key name is used as a code only for an entry flagged WindowsInstaller, and only when it
  // has the exact code form.
  if (code.empty() && entry.windowsInstaller && IsProductCode(entry.keyName)) code = entry.keyName;
  if (!code.empty() && !files.systemMsiExec.empty()) {
    chosen.runnable = true;
    chosen.command = Quoted(files.systemMsiExec) + " /X" + code + " /qn /norestart";
    chosen.windowsInstaller = true;
    return chosen;
  }
  // The reasons are tried in order: a code with no system MsiExec, then a flagged entry without a
  // code, then neither.
  chosen.reason =
      !code.empty() ? "MsiExec.exe was not found in the system folder"
      : entry.windowsInstaller
          ? "a Windows Installer entry without a product code: no quiet way is known"
          : "no QuietUninstallString and no Windows Installer product code: no quiet way is known";
  return chosen;
}

const char* UninstallResultName(UninstallResult result) {
  switch (result) {
    case UninstallResult::Removed:
      return "removed";
    case UninstallResult::Remained:
      return "remained";
    case UninstallResult::Failed:
      return "failed";
    case UninstallResult::NotFound:
      return "not-found";
    case UninstallResult::NoQuietWay:
      return "no-quiet-way";
    case UninstallResult::NotRun:
      return "not-run";
  }
  // Reached only for a value outside the enumerators.
  return "failed";
}

int UninstallResultExitCode(UninstallResult result) {
  switch (result) {
    case UninstallResult::Removed:
      return kUninstallExitRemoved;
    case UninstallResult::NotFound:
      return kUninstallExitNotFound;
    case UninstallResult::NoQuietWay:
      return kUninstallExitNoQuietWay;
    case UninstallResult::NotRun:
      // A run that never took place exits as a failure. Remained and Failed both fall to the
      // default and share the not-removed code.
      return kUninstallExitFailed;
    default:
      return kUninstallExitNotRemoved;
  }
}

UninstallOutcome JudgeUninstallRun(const FinishedRun& run) {
  UninstallOutcome outcome;
  // A start failure is decided first, whatever entryGone says.
  if (!run.started) {
    outcome.result = UninstallResult::Failed;
    outcome.detail = "the uninstaller could not be started: " + run.startError;
    return outcome;
  }
  if (run.timedOut) {
    // The exit code is not known yet; whether the entry is gone is.
    outcome.result = run.entryGone ? UninstallResult::Removed : UninstallResult::Failed;
    outcome.detail = run.entryGone
                         ? "the uninstaller was still running after " + MinutesText(run.timeoutMinutes)
                         : "still running after " + MinutesText(run.timeoutMinutes) + "; nothing was stopped";
    return outcome;
  }
  // Because of the windowsInstaller test, another uninstaller that exits with 3010 is judged by
  // the plain exit-code rules.
  const bool restart =
      run.windowsInstaller && (run.exitCode == kMsiRestartRequired || run.exitCode == kMsiRestartStarted);
  if (run.entryGone) {
    outcome.result = UninstallResult::Removed;
    // With the entry gone, any exit code still counts as Removed; the detail only reports the
    // code.
    outcome.detail = restart ? "restart needed" : ExitCodeText(run.exitCode, run.exitCodeText);
    return outcome;
  }
  if (restart) {
    outcome.result = UninstallResult::Remained;
    outcome.detail = "restart needed; the entry is still in the list";
  } else if (run.exitCode != 0) {
    outcome.result = UninstallResult::Failed;
    outcome.detail = ExitCodeText(run.exitCode, run.exitCodeText) + "; the entry is still in the list";
  } else {
    outcome.result = UninstallResult::Remained;
    outcome.detail = "exit code 0, but the entry is still in the list";
  }
  return outcome;
}

std::string UninstallOutputLine(UninstallResult result, std::string_view entry, std::string_view detail) {
  // The result word is not cleaned, since it always comes from the fixed names above.
  return std::string(UninstallResultName(result)) + "\t" + Clean(entry) + "\t" + Clean(detail) + "\r\n";
}

std::string JournalLine(std::string_view time, std::string_view entry, std::string_view step,
                        std::string_view result) {
  return Clean(time) + "\t" + Clean(entry) + "\t" + Clean(step) + "\t" + Clean(result) + "\r\n";
}
