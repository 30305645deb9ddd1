#include "app/uninstall_plan.h"

#include <cstdio>

#include "app/removal_command_line.h"
#include "catalogue/text_rules.h"

namespace {

constexpr unsigned long kMsiRestartRequired = 3010;
constexpr unsigned long kMsiRestartStarted = 1641;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// The program part of a command: a quoted run, or up to the first blank.
std::string_view ProgramOf(std::string_view command, std::string_view* rest) {
  std::size_t i = 0;
  while (i < command.size() && IsSeparator(command[i])) ++i;
  std::size_t begin = i, end;
  if (i < command.size() && command[i] == '"') {
    begin = ++i;
    end = command.find('"', begin);
    if (end == std::string_view::npos) end = command.size();
    *rest = command.substr(end == command.size() ? end : end + 1);
  } else {
    end = i;
    while (end < command.size() && !IsSeparator(command[end])) ++end;
    *rest = command.substr(end);
  }
  return command.substr(begin, end - begin);
}

bool IsMsiExec(std::string_view program) {
  const std::size_t slash = program.find_last_of("\\/");
  const std::string_view name = slash == std::string_view::npos ? program : program.substr(slash + 1);
  return STR_EqualNoCase(name, "msiexec") || STR_EqualNoCase(name, "msiexec.exe");
}

std::string Clean(std::string_view field) {
  std::string text(field);
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

std::string ExitCodeText(unsigned long code) {
  char text[32];
  std::snprintf(text, sizeof text, "exit code %lu", code);
  return text;
}

std::string MinutesText(double minutes) {
  char text[48];
  std::snprintf(text, sizeof text, "%g minute%s", minutes, minutes == 1 ? "" : "s");
  return text;
}

}  // namespace

bool IsProductCode(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != '-' : !IsHexDigit(text[i])) return false;
  }
  return true;
}

bool FindMsiProductCode(std::string_view command, std::string* code) {
  std::string_view rest;
  if (!IsMsiExec(ProgramOf(command, &rest))) return false;
  for (std::size_t i = 0; i + 1 < rest.size(); ++i) {
    const bool atToken = i == 0 || IsSeparator(rest[i - 1]) || rest[i - 1] == '"';
    if (!atToken || (rest[i] != '/' && rest[i] != '-')) continue;
    const char option = FoldLowerA(rest[i + 1]);
    if (option != 'i' && option != 'x') continue;
    std::size_t j = i + 2;
    while (j < rest.size() && (IsSeparator(rest[j]) || rest[j] == '"')) ++j;
    if (j + 38 <= rest.size() && IsProductCode(rest.substr(j, 38))) {
      code->assign(rest.substr(j, 38));
      return true;
    }
  }
  return false;
}

ChosenCommand ChooseUninstallCommand(const EntryCommands& entry, bool quiet) {
  ChosenCommand chosen;
  std::string code;
  if (!quiet) {
    if (!STR_HasVisibleCharsA(entry.uninstallString.c_str())) {
      chosen.reason = "the entry names no uninstall command";
      return chosen;
    }
    chosen.runnable = true;
    chosen.command = entry.uninstallString;
    chosen.windowsInstaller = FindMsiProductCode(entry.uninstallString, &code);
    return chosen;
  }
  if (STR_HasVisibleCharsA(entry.quietUninstallString.c_str())) {
    chosen.runnable = true;
    chosen.command = entry.quietUninstallString;
    chosen.windowsInstaller = FindMsiProductCode(entry.quietUninstallString, &code);
    return chosen;
  }
  // A Windows Installer entry's key name is its product code; its UninstallString usually names it too.
  if (FindMsiProductCode(entry.uninstallString, &code) ||
      (entry.windowsInstaller && IsProductCode(entry.keyName) && (code = entry.keyName, true))) {
    chosen.runnable = true;
    chosen.command = "MsiExec.exe /X" + code + " /qn";
    chosen.windowsInstaller = true;
    return chosen;
  }
  chosen.reason =
      entry.windowsInstaller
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
  }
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
    default:
      return kUninstallExitNotRemoved;
  }
}

UninstallOutcome JudgeUninstallRun(const FinishedRun& run) {
  UninstallOutcome outcome;
  if (!run.started) {
    outcome.result = UninstallResult::Failed;
    outcome.detail = "the uninstaller could not be started: " + run.startError;
    return outcome;
  }
  if (run.timedOut) {
    outcome.result = UninstallResult::Failed;
    outcome.detail = "still running after " + MinutesText(run.timeoutMinutes) + "; nothing was stopped";
    return outcome;
  }
  const bool restart =
      run.windowsInstaller && (run.exitCode == kMsiRestartRequired || run.exitCode == kMsiRestartStarted);
  if (run.entryGone) {
    outcome.result = UninstallResult::Removed;
    outcome.detail = restart ? "restart needed" : ExitCodeText(run.exitCode);
    return outcome;
  }
  if (restart) {
    outcome.result = UninstallResult::Remained;
    outcome.detail = "restart needed; the entry is still in the list";
  } else if (run.exitCode != 0) {
    outcome.result = UninstallResult::Failed;
    outcome.detail = ExitCodeText(run.exitCode) + "; the entry is still in the list";
  } else {
    outcome.result = UninstallResult::Remained;
    outcome.detail = "exit code 0, but the entry is still in the list";
  }
  return outcome;
}

std::string UninstallOutputLine(UninstallResult result, std::string_view entry, std::string_view detail) {
  return std::string(UninstallResultName(result)) + "\t" + Clean(entry) + "\t" + Clean(detail) + "\r\n";
}

std::string JournalLine(std::string_view time, std::string_view entry, std::string_view step,
                        std::string_view result) {
  return Clean(time) + "\t" + Clean(entry) + "\t" + Clean(step) + "\t" + Clean(result) + "\r\n";
}
