/*
 * Runs /leftovers without a window. After parsing, Run loads the uninstall names, resolves the
 * entry, reads that entry in full, searches its leftovers and prints them; with /remove it then
 * moves the checked items into a leftover set. LeftoversCommandLine_Run clears the loaded list
 * after Run returns, whatever the outcome. Every error goes to standard error behind the same
 * prefix.
 */
#include "app/leftovers_command_line_win.h"

#include <windows.h>

#include <string>
#include <vector>

#include "app/console_messages_win.h"
#include "app/entry_argument_win.h"
#include "app/leftovers_command_line.h"
#include "backup/backup_file_win.h"
#include "backup/leftover_set_win.h"
#include "catalogue/uninstall_list_win.h"
#include "workflows/leftover_scan_win.h"

namespace {

void Error(const std::string& message, bool withUsage = false) {
  std::string text = "Reverezaviv: " + message + "\r\n";
  if (withUsage) text += std::string("\r\n") + LeftoversUsage();
  ConsoleMessages_Err(text);
}

std::string Variable(const char* name) {
  char value[MAX_PATH * 2] = "";
  // GetEnvironmentVariableA returns 0 for a missing variable and the needed size when the buffer
  // is too small, so both cases give an empty string.
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value) : std::string();
}

}  // namespace

void LeftoversCommandLine_ApplyTestBackups() {
  const std::string folder = Variable(kTestBackupsVariable);
  // Without the variable, the backups folder is left as it is.
  if (folder.empty()) return;
  char temp[MAX_PATH * 2] = "";
  // GetTempPathA returns the path length without the terminator, or the size it needs when the
  // buffer is too small, so an over-long temp path gives up.
  const DWORD length = GetTempPathA(sizeof temp, temp);
  if (length == 0 || length >= sizeof temp) return;
  const std::string prefix(temp, length);
  // For a temp path "C:\T\", the check accepts "C:\T\sets" but refuses "C:\T\" itself, "D:\sets"
  // and "C:\T\..\x".
  if (folder.size() > prefix.size() &&
      CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, folder.c_str(), static_cast<int>(prefix.size()),
                     prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL &&
      folder.find("..") == std::string::npos)
    Backup_SetDirectoryForTests(folder.c_str());
}

namespace {

int Run(const LeftoversCommand& command) {
  // The lookup reads names; the entry found is read whole for the search.
  if (!UninstallList_RefreshItems(kReadNamesOnly)) {
    Error("The list of installed programs could not be read from the registry.");
    return kLeftoversExitFailed;
  }
  const EntryLookup lookup = EntryArgument_Find(command.entry, command.argument);
  if (lookup.match == EntryMatch::NotFound) {
    Error("No program is registered as \"" + command.argument + "\".");
    return kLeftoversExitNoEntry;
  }
  if (lookup.match == EntryMatch::Ambiguous) {
    ConsoleMessages_Err(lookup.message);
    return kLeftoversExitBadCommandLine;
  }
  // The list was loaded with names only, so the found entry is read again in full by its id before
  // the search captures it.
  const LeftoverProgram program = LeftoverScan_Capture(*UninstallList_ReadMore(lookup.item->nItemId));
  std::vector<LeftoverItem> items;
  bool stillInstalled = false;
  if (!LeftoverScan_Find(program, &items, nullptr, &stillInstalled)) {
    Error("The search for leftovers failed.");
    return kLeftoversExitFailed;
  }
  // The listing is printed before the /remove checks, so a refused removal still shows what was
  // found.
  ConsoleMessages_Out(LeftoversListing(items));
  if (!command.remove) return kLeftoversExitDone;
  // A still-installed program ends with exit 4 before any set is made.
  if (stillInstalled) {
    Error(LeftoversStillInstalledMessage(program.displayName));
    return kLeftoversExitStillInstalled;
  }
  std::vector<LeftoverItem> checked;
  for (const LeftoverItem& item : items)
    if (item.checked) checked.push_back(item);
  // With nothing checked, /remove succeeds without creating a set.
  if (checked.empty()) return kLeftoversExitDone;
  std::string folder, report;
  if (!LeftoverSet_Create(program.displayName, checked, &folder, &report)) {
    // The failure text is built from the folder and report that LeftoverSet_Create filled in, with
    // its lines joined by CR LF.
    Error(LeftoverSet_FailureText(folder, report, "\r\n"));
    return kLeftoversExitFailed;
  }
  return kLeftoversExitDone;
}

}  // namespace

bool LeftoversCommandLine_Is(const char* commandLine) {
  return commandLine && IsLeftoversCommandLine(commandLine);
}

int LeftoversCommandLine_Run(const char* commandLine) {
  const LeftoversCommand command = ParseLeftoversCommandLine(commandLine ? commandLine : "");
  // A wrong command line prints the usage too, and returns before the list is ever loaded.
  if (!command.valid) {
    Error(command.error, true);
    return kLeftoversExitBadCommandLine;
  }
  const int code = Run(command);
  // Cleared on every path out of Run, including its early failures.
  UninstallList_Clear();
  return code;
}
