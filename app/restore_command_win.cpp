#include "app/restore_command_win.h"

#include <windows.h>

#include <string>
#include <vector>

#include "app/entry_argument.h"
#include "app/removal_command_line.h"
#include "backup/backup_file_win.h"
#include "backup/backup_format.h"
#include "backup/leftover_set_win.h"
#include "catalogue/registry_hold_win.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"

namespace {

bool SameTree(const HeldKey& a, const HeldKey& b) {
  if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size())
    return false;
  for (std::size_t i = 0; i < a.values.size(); ++i)
    if (a.values[i].name != b.values[i].name || a.values[i].type != b.values[i].type ||
        a.values[i].data != b.values[i].data)
      return false;
  for (std::size_t i = 0; i < a.subkeys.size(); ++i)
    if (!SameTree(a.subkeys[i], b.subkeys[i])) return false;
  return true;
}

// Marks every key and value of a held tree as removed, so RegHold_Restore writes all of it back.
void MarkAllRemoved(HeldKey* key) {
  key->deleted = true;
  for (HeldValue& value : key->values) value.deleted = true;
  for (HeldKey& subkey : key->subkeys) MarkAllRemoved(&subkey);
}

// The entry as it is now; ERROR_FILE_NOT_FOUND when it (or the uninstall key itself) is not there.
LONG HoldEntry(int source, const std::wstring& keyName, HeldKey* held) {
  HKEY uninstall = nullptr;
  const LONG opened = UninstallSource_OpenKey(source, nullptr, KEY_READ, &uninstall);
  if (opened != ERROR_SUCCESS) return opened;
  const LONG read = RegHold_Read(uninstall, keyName, UninstallSource_View(source), held);
  RegCloseKey(uninstall);
  return read;
}

// Puts the entry back as `before` was (or removes it when there was none). The paths that could not
// be put back, empty when all went well.
std::vector<std::wstring> Undo(int source, const std::wstring& keyName, bool existed, HeldKey before) {
  std::vector<std::wstring> failed;
  HeldKey after;
  const LONG now = HoldEntry(source, keyName, &after);
  // Without knowing how the entry is now, nothing can be said to be as it was.
  if (now != ERROR_SUCCESS && now != ERROR_FILE_NOT_FOUND) return {keyName};
  if (now == ERROR_FILE_NOT_FOUND && !existed) return failed;
  if (now == ERROR_SUCCESS && existed && SameTree(before, after)) return failed;  // nothing was written
  HKEY uninstall = nullptr;
  if (UninstallSource_OpenKey(source, nullptr, KEY_READ | KEY_WRITE, &uninstall) != ERROR_SUCCESS) {
    failed.push_back(keyName);
    return failed;
  }
  const REGSAM view = UninstallSource_View(source);
  if (now == ERROR_SUCCESS && !RegHold_Delete(uninstall, &after, view)) failed.push_back(keyName);
  // Even when the restored state could not all be removed, the entry as it was goes back over it:
  // a half-deleted entry is worse than a merged one.
  if (existed) {
    MarkAllRemoved(&before);
    for (const std::wstring& part : RegHold_Restore(uninstall, before, view)) failed.push_back(part);
  }
  RegCloseKey(uninstall);
  return failed;
}

// A leftover set goes back whole, as the backup manager restores it: what has reappeared since is
// skipped and named, and stays in the set with whatever could not be put back. Only a set of the
// backups folder is one: a folder elsewhere is no set, whatever it holds.
int RestoreLeftoverSet(const std::string& folder, std::string* message) {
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
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *message = "There is no backup \"" + path + "\".";
    return kRestoreExitNoSuchBackup;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RestoreLeftoverSet(path, message);
  BackupContents contents;
  int source = kSourceMachine;
  if (!Backup_ReadEntryBackup(path.c_str(), &contents, &source)) {
    *message = "\"" + path + "\" is no entry backup this program can read.";
    return kRestoreExitNoSuchBackup;
  }
  std::string name = contents.root.name;
  for (const BackupInfotag& tag : contents.infotags) {
    std::string text = tag.data.substr(0, tag.data.find('\0'));
    if (tag.name == kApplicationNameTag && !text.empty() &&
        Backup_TextToProcess(&text, BackupFormat_TextOf(contents)))
      name = text;
  }
  if (source < 0 || !UninstallSource_Available(source)) {
    *message =
        "\"" + path + "\" belongs in an uninstall key this program cannot reach here: nothing was restored.";
    return kRestoreExitFailed;
  }
  const std::string label = EntryKeyLabel(source, contents.root.name);
  const std::wstring keyName = Text_Wide(contents.root.name.c_str());

  HeldKey before;
  const LONG held = HoldEntry(source, keyName, &before);
  if (held != ERROR_SUCCESS && held != ERROR_FILE_NOT_FOUND) {
    *message = "The entry " + label + " as it is now could not be read: nothing was restored.";
    return kRestoreExitFailed;
  }
  const bool existed = held == ERROR_SUCCESS;
  const int restored =
      existed ? Backup_RestoreOverExisting(path.c_str()) : Backup_Restore(const_cast<char*>(path.c_str()));
  if (restored) {
    *message = "Restored \"" + name + "\" (" + label + ") from \"" + path + "\"" +
               (existed ? "; the entry as it was is in a new backup file." : ".");
    return kRestoreExitRestored;
  }
  const std::vector<std::wstring> failed = Undo(source, keyName, existed, before);
  if (failed.empty()) {
    *message = "The backup \"" + path + "\" could not be restored; the entry " + label + " is as it was.";
  } else {
    *message = "The backup \"" + path + "\" could not be restored, and these parts of " + label +
               " could not be put back as they were:";
    for (const std::wstring& part : failed) {
      std::string text;
      Text_FromWide(part, CP_ACP, &text);
      *message += "\r\n  " + text;
    }
  }
  return kRestoreExitFailed;
}
