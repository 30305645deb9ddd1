/*
 * Restores a backup named on the command line and turns the outcome into an exit code and a
 * message for the user. A path that is a folder goes to the leftover-set restore, which first
 * examines the folder and goes on only for a whole set. Any other path must read as an entry
 * backup. Its display name comes from the application-name tag, and its uninstall source must be
 * reachable before Backup_RestoreEntry runs. Each outcome maps to one kRestoreExit code with its
 * own message.
 */
#include "app/restore_command_win.h"

#include <windows.h>

#include <string>

#include "app/entry_argument.h"
#include "app/removal_command_line.h"
#include "backup/backup_file_win.h"
#include "backup/backup_format.h"
#include "backup/leftover_set_win.h"
#include "catalogue/uninstall_source_win.h"

namespace {

// A leftover set goes back whole, as the backup manager restores it: what has reappeared since is
// skipped and named, and stays in the set with whatever could not be put back. Only a set of the
// backups folder is one: a folder elsewhere is no set, whatever it holds.
int RestoreLeftoverSet(const std::string& folder, std::string* message) {
  // Filled by LeftoverSet_Examine with the name the set belongs to; used only in the messages
  // below.
  std::string name;
  switch (LeftoverSet_Examine(folder.c_str(), &name)) {
    case LeftoverSetState::kNone:
      *message = "\"" + folder + "\" is no leftover set of the backups folder.";
      return kRestoreExitNoSuchBackup;
    case LeftoverSetState::kDamaged:
      *message = "The manifest of the leftover set \"" + folder +
                 "\" is damaged or was altered: nothing was restored.";
      return kRestoreExitNoSuchBackup;
    case LeftoverSetState::kWhole:
      break;
  }
  std::string report;
  const bool restored = LeftoverSet_Restore(folder.c_str(), &report) != 0;
  while (!report.empty() && (report.back() == '\n' || report.back() == '\r')) report.pop_back();
  if (restored) {
    *message = "Restored the leftovers of \"" + name + "\" from \"" + folder + "\"" +
               (report.empty() ? "." : ":\r\n" + report);
    return kRestoreExitRestored;
  }
  *message = "The leftovers of \"" + name + "\" could not all be restored; what was not stays in \"" +
             folder + "\":\r\n" + report;
  return kRestoreExitFailed;
}

}  // namespace

int RestoreCommand_Run(const std::string& path, std::string* message) {
  // A path that does not exist and one whose attributes cannot be read both count as no backup.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *message = "There is no backup \"" + path + "\".";
    return kRestoreExitNoSuchBackup;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RestoreLeftoverSet(path, message);
  BackupContents contents;
  // Backup_ReadEntryBackup may replace this. A negative value left here is refused below before
  // anything is written.
  int source = kSourceMachine;
  if (!Backup_ReadEntryBackup(path.c_str(), &contents, &source)) {
    *message = "\"" + path + "\" is no entry backup this program can read.";
    return kRestoreExitNoSuchBackup;
  }
  // The key name is the fallback. A later application-name tag whose text converts overrides it,
  // and the loop does not stop at the first match, so the last such tag wins.
  std::string name = contents.root.name;
  for (const BackupInfotag& tag : contents.infotags) {
    // Tag data is cut at its first NUL, so "App\0\0" gives "App".
    std::string text = tag.data.substr(0, tag.data.find('\0'));
    if (tag.name == kApplicationNameTag && !text.empty() &&
        Backup_TextToProcess(&text, BackupFormat_TextOf(contents)))
      name = text;
  }
  // Checked before Backup_RestoreEntry, so a backup for an unreachable source leaves the registry
  // untouched.
  if (source < 0 || !UninstallSource_Available(source)) {
    *message =
        "\"" + path + "\" belongs in an uninstall key this program cannot reach here: nothing was restored.";
    return kRestoreExitFailed;
  }
  // The label is built from the key name, not the display name, so it names the key that is
  // restored.
  const std::string label = EntryKeyLabel(source, contents.root.name);

  const EntryRestoreResult result = Backup_RestoreEntry(path.c_str());
  switch (result.outcome) {
    case EntryRestore::kRestored:
      *message = "Restored \"" + name + "\" (" + label + ") from \"" + path + "\"" +
                 (result.existed ? "; the entry as it was is in a new backup file." : ".");
      return kRestoreExitRestored;
    case EntryRestore::kNoBackup:
      *message = "\"" + path + "\" is no entry backup this program can read.";
      return kRestoreExitNoSuchBackup;
    case EntryRestore::kNoPlace:
      *message = "\"" + path +
                 "\" belongs in an uninstall key this program cannot reach here: nothing was restored.";
      return kRestoreExitFailed;
    case EntryRestore::kNotHeld:
      *message =
          "The entry " + label +
          " as it is now could not be read whole, or a key of it may not be changed: nothing was restored.";
      return kRestoreExitFailed;
    case EntryRestore::kNotBackedUp:
      *message = "The entry " + label + " as it is now could not be backed up: nothing was restored.";
      // The heading is added only when there are parts to list; each part follows on its own
      // indented line.
      if (!result.inexact.empty()) *message += " A backup file cannot hold these parts of it exactly:";
      for (const std::string& part : result.inexact) *message += "\r\n  " + part;
      return kRestoreExitFailed;
    case EntryRestore::kUndone:
      *message = "The backup \"" + path + "\" could not be restored; the entry " + label + " is as it was.";
      return kRestoreExitFailed;
    // Falls through to the message after the switch, which lists every part that could not be put
    // back.
    case EntryRestore::kPartlyLost:
      break;
  }
  *message = "The backup \"" + path + "\" could not be restored, and these parts of " + label +
             " could not be put back as they were:";
  for (const std::string& part : result.notPutBack) *message += "\r\n  " + part;
  return kRestoreExitFailed;
}
