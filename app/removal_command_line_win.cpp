#include "app/removal_command_line_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/console_messages_win.h"
#include "app/entry_argument_win.h"
#include "app/removal_command_line.h"
#include "app/restore_command_win.h"
#include "app/uninstall_plan.h"
#include "backup/backup_file_win.h"
#include "backup/leftover_set_win.h"
#include "catalogue/native_view_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/uninstall_list_win.h"
#include "catalogue/uninstall_source_win.h"
#include "shell/launch_wait_win.h"
#include "shell/launch_win.h"
#include "shell/system_message_win.h"
#include "workflows/leftover_scan_win.h"

namespace {

constexpr char kJournalName[] = "uninstall-journal.txt";

void ShowError(const std::string& message, bool withUsage) {
  std::string text = "Reverezaviv: " + message + "\r\n";
  if (withUsage) text += std::string("\r\n") + RemovalCommandUsage();
  ConsoleMessages_Err(text);
}

std::string Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return text;
}

// The journal: every line goes to each file, appended and flushed at once, so what a crash or a
// restart cuts short is on disk up to the step it was in.
class Journal {
 public:
  bool Open(const std::string& logFile) {
    // Whatever its length in bytes: a folder named in another script takes two or three bytes a letter.
    const std::string directory = Backup_DirectoryPath();
    if (directory.empty()) return false;
    files_.push_back(directory + "\\" + kJournalName);
    if (!logFile.empty()) files_.push_back(logFile);
    return true;
  }
  // Every file is opened before any is written, so a journal that cannot be written anywhere gets no
  // line anywhere.
  bool Write(const std::string& entry, const std::string& step, const std::string& result) {
    const std::string line = JournalLine(Now(), entry, step, result);
    std::vector<HANDLE> handles;
    for (const std::string& file : files_) {
      HANDLE handle = CreateFileA(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE) break;
      handles.push_back(handle);
    }
    bool ok = handles.size() == files_.size();
    for (HANDLE handle : handles) {
      DWORD written = 0;
      ok = ok && WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size() && FlushFileBuffers(handle);
      CloseHandle(handle);
    }
    return ok;
  }
  std::string Names() const {
    std::string names;
    for (const std::string& file : files_) names += (names.empty() ? "\"" : " and \"") + file + "\"";
    return names;
  }

 private:
  std::vector<std::string> files_;
};

// What the run keeps of a listed entry: the list's items are freed and rebuilt by every refresh.
struct Target {
  int source = kSourceMachine;
  std::string keyName;
  std::string label;  // HKLM:<key name> and so on
};

Target TargetOf(const UninstallItem* item) {
  Target target;
  target.source = item->nSource;
  target.keyName = item->tcsKeyName;
  target.label = EntryArgument_Label(item);
  return target;
}

EntryCommands ReadEntryCommands(const Target& target, FileView view) {
  EntryCommands commands;
  commands.keyName = target.keyName;
  RegKey key;
  if (UninstallSource_OpenKey(target.source, target.keyName.c_str(), KEY_READ, key.receive()) !=
      ERROR_SUCCESS)
    return commands;
  for (auto [name, text] : {std::pair{"UninstallString", &commands.uninstallString},
                            std::pair{"QuietUninstallString", &commands.quietUninstallString}}) {
    char* value = REG_DupValue(key, name, view);
    if (value) *text = value;
    std::free(value);
  }
  DWORD flag = 0, type = 0, size = sizeof flag;
  if (RegQueryValueExA(key, "WindowsInstaller", nullptr, &type, reinterpret_cast<BYTE*>(&flag), &size) ==
          ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof flag)
    commands.windowsInstaller = flag == 1;
  return commands;
}

// Whether the entry is still in the list, read afresh; false also when the list cannot be read, which
// the caller learns from *listRead.
bool StillListed(const Target& target, bool* listRead) {
  *listRead = UninstallList_RefreshItems(kReadNamesOnly) != 0;
  EntryArgument byKey;
  byKey.source = target.source;
  byKey.name = target.keyName;
  return EntryArgument_Find(byKey, target.label).match == EntryMatch::Found;
}

// Removes the checked leftovers of a removed program into a leftover set, as the leftovers dialog's
// Remove does; *note says what became of them. False when they could not be removed (what was moved
// is back then).
bool RemoveLeftovers(const LeftoverProgram& program, std::string* note) {
  std::vector<LeftoverItem> items;
  if (!LeftoverScan_Find(program, &items)) {
    *note = "the leftovers search did not finish";
    return false;
  }
  std::vector<LeftoverItem> checked;
  for (const LeftoverItem& item : items)
    if (item.checked) checked.push_back(item);
  if (checked.empty()) {
    *note = "no leftovers";
    return true;
  }
  std::string folder, report;
  if (!LeftoverSet_Create(program.displayName, checked, &folder, &report)) {
    // A put-back refused part-way leaves what it could not put back in the set folder: say so, and where.
    *note = folder.empty() ? "leftovers not removed (what was moved is back): " + report
                           : "leftovers not removed (not everything could be put back; it stays in \"" +
                                 folder + "\"): " + report;
    return false;
  }
  *note = std::to_string(checked.size()) + (checked.size() == 1 ? " leftover" : " leftovers") +
          " moved into \"" + folder + "\"";
  return true;
}

constexpr char kJournalFailedBefore[] = "the journal could not be written: nothing was run";
constexpr char kJournalFailedDuring[] = "the journal could not be written: nothing more was run";
constexpr std::size_t kNotNamedBefore = static_cast<std::size_t>(-1);

class UninstallRun {
 public:
  explicit UninstallRun(const RemovalCommand& command)
      : command_(command), results_(command.entries.size(), UninstallResult::NotRun) {}

  int Run(const char* commandLine) {
    // Lookups read names; an entry whose leftovers are searched is read whole before it runs.
    if (!UninstallList_RefreshItems(kReadNamesOnly)) {
      ShowError("The list of installed programs could not be read from the registry.", false);
      NotRunFrom(0, "the list of installed programs could not be read");
      return kUninstallExitFailed;
    }
    // A name that fits several entries makes the whole command line wrong, before anything runs. An
    // entry named twice, however spelt, runs once: the later naming repeats the first one's result.
    bool ambiguous = false;
    std::vector<Target> found(command_.entries.size());
    std::vector<std::size_t> firstNaming(command_.entries.size(), kNotNamedBefore);
    for (std::size_t i = 0; i < command_.entries.size(); ++i) {
      const EntryLookup lookup = EntryArgument_Find(command_.entries[i], command_.entryTexts[i]);
      if (lookup.match == EntryMatch::Ambiguous) {
        ConsoleMessages_Err("Reverezaviv: " + lookup.message);
        ambiguous = true;
      }
      if (lookup.match != EntryMatch::Found) continue;
      found[i] = TargetOf(lookup.item);
      for (std::size_t j = 0; j < i && firstNaming[i] == kNotNamedBefore; ++j)
        if (!found[j].keyName.empty() && found[j].source == found[i].source &&
            STR_EqualNoCase(found[j].keyName, found[i].keyName))
          firstNaming[i] = j;
    }
    if (ambiguous) return kUninstallExitBadCommandLine;

    if (!journal_.Open(command_.logFile) ||
        !journal_.Write("-", "batch", std::string("start: ") + commandLine)) {
      ShowError("The journal " + journal_.Names() + " could not be written: nothing was run.", false);
      NotRunFrom(0, kJournalFailedBefore);
      return kUninstallExitFailed;
    }
    int exitCode = kUninstallExitRemoved;
    for (std::size_t i = 0; i < command_.entries.size(); ++i) {
      int entryExit = 0;
      const bool journaled = firstNaming[i] != kNotNamedBefore ? RepeatNaming(i, firstNaming[i], &entryExit)
                                                               : RunEntry(i, &entryExit);
      exitCode = std::max(exitCode, entryExit);
      if (!journaled) {
        ShowError("The journal " + journal_.Names() + " could not be written: the batch stopped at \"" +
                      command_.entryTexts[i] + "\".",
                  false);
        NotRunFrom(i + 1, kJournalFailedDuring);
        return std::max(exitCode, kUninstallExitFailed);
      }
    }
    if (!journal_.Write("-", "batch", "end: exit code " + std::to_string(exitCode))) {
      ShowError("The journal " + journal_.Names() + " could not be written at the end of the batch.", false);
      exitCode = std::max(exitCode, kUninstallExitFailed);
    }
    UninstallList_Clear();
    return exitCode;
  }

 private:
  // One entry: exactly one output line. False when the journal could not be written (nothing more may
  // run then).
  bool RunEntry(std::size_t i, int* exitCode) {
    const std::string& text = command_.entryTexts[i];
    // After a check that could not read the list, the list held is the one from before: an entry an
    // earlier uninstaller took would still be found in it. Read afresh, or run nothing on it.
    if (!listCurrent_ && !(listCurrent_ = UninstallList_RefreshItems(kReadNamesOnly) != 0))
      return Report(i, UninstallResult::NotRun, "find", "the list of installed programs could not be read",
                    exitCode);
    const EntryLookup lookup = EntryArgument_Find(command_.entries[i], text);
    // An earlier uninstaller of the batch may have registered another entry of the same name since.
    if (lookup.match == EntryMatch::Ambiguous)
      return Report(i, UninstallResult::Failed, "find", lookup.message, exitCode);
    if (lookup.match != EntryMatch::Found) {
      // Gone since the batch began (removed by an earlier uninstaller) or never there.
      return Report(i, UninstallResult::NotFound, "find", "no such entry in the list", exitCode);
    }
    const Target target = TargetOf(lookup.item);
    const FileView view = FileView_OfSource(target.source);
    const ChosenCommand chosen =
        ChooseUninstallCommand(ReadEntryCommands(target, view), command_.quiet, Launch_FileSystem(view));
    if (!chosen.runnable)
      return Report(i, command_.quiet ? UninstallResult::NoQuietWay : UninstallResult::Failed, "uninstall",
                    target.label + ": " + chosen.reason, exitCode);

    // What the leftovers search needs comes from the entry as it was before its uninstaller ran.
    LeftoverProgram program;
    if (command_.leftovers) program = LeftoverScan_Capture(*UninstallList_ReadMore(lookup.item->nItemId));
    if (!journal_.Write(text, "uninstall", "start " + target.label + ": " + chosen.command)) {
      Print(i, UninstallResult::NotRun, kJournalFailedDuring, exitCode);
      return false;
    }
    const LaunchWaitResult launched = LaunchAndWait(chosen.command, command_.timeoutMilliseconds, view);
    FinishedRun run;
    run.started = launched.started;
    run.startError = launched.startErrorText;
    run.timedOut = launched.timedOut;
    run.timeoutMinutes = command_.timeoutMinutes;
    run.exitCode = launched.exitCode;
    run.windowsInstaller = chosen.windowsInstaller;
    if (run.windowsInstaller && !launched.timedOut) run.exitCodeText = SystemMessage_Text(launched.exitCode);
    // Also after a time-out: an uninstaller that removed its entry and left a helper running did its work.
    bool listRead = true;
    run.entryGone = launched.started && !StillListed(target, &listRead);
    listCurrent_ = listRead;
    UninstallOutcome outcome = JudgeUninstallRun(run);
    if (!listRead) {
      // An unreadable list proves nothing about the entry.
      outcome.result = UninstallResult::Failed;
      outcome.detail = "the list could not be read afterwards to check the entry";
    }
    if (!command_.leftovers || outcome.result != UninstallResult::Removed)
      return Report(i, outcome.result, "uninstall", outcome.detail, exitCode);
    if (run.timedOut) {
      // The uninstaller may still be deleting: what it leaves is not known yet, and nothing is taken
      // from under it. The batch did not do all it was asked.
      const bool journaled =
          Report(i, outcome.result, "uninstall",
                 outcome.detail + "; leftovers not searched: the uninstaller is still running", exitCode);
      *exitCode = kUninstallExitNotRemoved;
      return journaled;
    }
    if (!journal_.Write(text, "uninstall", "removed: " + outcome.detail) ||
        !journal_.Write(text, "leftovers", "start")) {
      Print(i, outcome.result, outcome.detail + "; leftovers not searched: the journal could not be written",
            exitCode);
      *exitCode = kUninstallExitNotRemoved;
      return false;
    }
    std::string note;
    const bool leftoversRemoved = RemoveLeftovers(program, &note);
    const bool journaled =
        Report(i, outcome.result, "leftovers", (leftoversRemoved ? "removed: " : "failed: ") + note, exitCode,
               outcome.detail + "; " + note);
    // The program is gone, but what it left could not be taken: the batch did not do all it was asked.
    if (!leftoversRemoved) *exitCode = kUninstallExitNotRemoved;
    return journaled;
  }

  // A later naming of an entry that already ran: its line repeats the first naming's result.
  bool RepeatNaming(std::size_t i, std::size_t first, int* exitCode) {
    constexpr char kDetail[] = "named twice: run once";
    Print(i, results_[first], kDetail, exitCode);
    return journal_.Write(command_.entryTexts[i], "find",
                          std::string(UninstallResultName(results_[first])) + ": " + kDetail);
  }

  // The output line of naming i.
  void Print(std::size_t i, UninstallResult result, const std::string& detail, int* exitCode) {
    results_[i] = result;
    *exitCode = UninstallResultExitCode(result);
    ConsoleMessages_Out(UninstallOutputLine(result, command_.entryTexts[i], detail));
  }

  // The output line (with outputDetail when given) and the journal's line after the step.
  bool Report(std::size_t i, UninstallResult result, const std::string& step, const std::string& detail,
              int* exitCode, const std::string& outputDetail = std::string()) {
    Print(i, result, outputDetail.empty() ? detail : outputDetail, exitCode);
    const std::string& text = command_.entryTexts[i];
    if (step == "leftovers") return journal_.Write(text, step, detail);
    return journal_.Write(text, step, std::string(UninstallResultName(result)) + ": " + detail);
  }

  // Every naming from `from` on gets its line, though none of them runs.
  void NotRunFrom(std::size_t from, const char* detail) {
    int ignored = 0;
    for (std::size_t i = from; i < command_.entries.size(); ++i)
      Print(i, UninstallResult::NotRun, detail, &ignored);
  }

  const RemovalCommand& command_;
  std::vector<UninstallResult> results_;
  Journal journal_;
  bool listCurrent_ = true;  // the list held was read whole by the last refresh
};

}  // namespace

bool RemovalCommandLine_Is(const char* commandLine) {
  return commandLine && IsRemovalCommandLine(commandLine);
}

int RemovalCommandLine_Run(const char* commandLine) {
  const RemovalCommand command = ParseRemovalCommandLine(commandLine ? commandLine : "");
  switch (command.kind) {
    case RemovalCommandKind::Usage:
      if (!ConsoleMessages_Out(CommandLineUsage()))
        MessageBoxA(nullptr, CommandLineUsage().c_str(), "Vemo Reverezaviv 2006", MB_OK | MB_ICONINFORMATION);
      return kUninstallExitRemoved;
    case RemovalCommandKind::Invalid:
      ShowError(command.error, true);
      return kUninstallExitBadCommandLine;
    case RemovalCommandKind::Uninstall:
      return UninstallRun(command).Run(commandLine);
    case RemovalCommandKind::Restore:
      break;
  }
  std::string message;
  const int exitCode = RestoreCommand_Run(command.backup, &message);
  if (exitCode == kRestoreExitRestored)
    ConsoleMessages_Out(message + "\r\n");
  else
    ShowError(message, false);
  return exitCode;
}
