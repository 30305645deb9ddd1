#include "backup/leftover_set_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "backup/backup_file_win.h"
#include "backup/leftover_fs_win.h"
#include "backup/leftover_manifest.h"
#include "backup/leftover_registry_win.h"
#include "backup/leftover_value_win.h"
#include "backup/reg_file_win.h"

namespace {

std::uint64_t Pack(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME Unpack(std::uint64_t value) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(value);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return time;
}

std::string Join(const std::string& folder, const std::string& name) { return LeftoverFs_Join(folder, name); }

bool IsRegistryKind(LeftoverKind kind) {
  return kind == LeftoverKind::kKey || kind == LeftoverKind::kValue || kind == LeftoverKind::kOldValue;
}

// Files of a set ------------------------------------------------------------------------------------

std::string StoredPath(const std::string& set, const LeftoverManifestEntry& entry) {
  const std::string number = std::to_string(entry.number);
  return IsRegistryKind(entry.kind) ? Join(Join(set, "registry"), number + ".bak")
                                    : Join(Join(set, "files"), number);
}

// The manifest, and with it the set's .reg twin of the registry items it holds. The twin is a copy for
// regedit: one that cannot be written (a value name no .reg line can hold) never fails the set, but no
// stale twin is left to tell another story than the manifest.
bool WriteManifest(const std::string& set, const LeftoverManifest& manifest) {
  if (!LeftoverFs_WriteWhole(Join(set, kLeftoverManifestFile), LeftoverManifest_Encode(manifest)))
    return false;
  if (!LeftoverSet_WriteRegTwin(set, manifest)) DeleteFileA(Join(set, kLeftoverRegTwinFile).c_str());
  return true;
}

bool ReadManifest(const std::string& set, LeftoverManifest* manifest) {
  std::string text;
  return LeftoverFs_ReadWhole(Join(set, kLeftoverManifestFile), &text) &&
         LeftoverManifest_Decode(text, manifest);
}

LeftoverItem ItemOf(const LeftoverManifestEntry& entry) {
  LeftoverItem item;
  item.kind = entry.kind;
  item.path = entry.path;
  item.root = entry.root;
  item.valueName = entry.valueName;
  item.oldType = entry.oldType;
  item.oldData = entry.oldData;
  return item;
}

std::string BackupsFolder() {
  char buffer[1024];
  Backup_GetDirectory(buffer, sizeof buffer);
  return buffer;
}

bool CreateSetFolder(std::string* folder) {
  const std::string backups = BackupsFolder();
  if (backups.empty()) return false;
  char name[32];
  for (unsigned counter = 0; counter < 0xffff; ++counter) {
    std::snprintf(name, sizeof name, "leftovers%.4x", counter);
    const std::string path = Join(backups, name);
    if (CreateDirectoryA(path.c_str(), nullptr)) {
      *folder = path;
      return CreateDirectoryA(Join(path, "files").c_str(), nullptr) &&
             CreateDirectoryA(Join(path, "registry").c_str(), nullptr);
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// Whether two paths name one folder: the same volume and file index, however they are spelled.
bool SameFolder(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2] = {};
  const std::string* paths[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    HANDLE handle = CreateFileA(paths[i]->c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool read = GetFileInformationByHandle(handle, &info[i]) != 0;
    CloseHandle(handle);
    if (!read) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// A set is a folder (no link) directly in the backups folder holding a manifest file: nothing else is
// restored or deleted as one, so a path given on a command line cannot take a tree elsewhere with it.
// *set gets its full path, however it was spelled.
bool FindSetFolder(const std::string& given, std::string* set) {
  char full[1024];
  const DWORD length = GetFullPathNameA(given.c_str(), sizeof full, full, nullptr);
  if (given.empty() || length == 0 || length >= sizeof full) return false;
  std::string path(full, length);
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string::npos || slash + 1 == path.size()) return false;
  const DWORD attributes = LeftoverFs_Attributes(path);
  const DWORD manifest = LeftoverFs_Attributes(Join(path, kLeftoverManifestFile));
  if (!LeftoverFs_IsFolder(attributes) || LeftoverFs_IsLink(attributes) ||
      manifest == INVALID_FILE_ATTRIBUTES || LeftoverFs_IsFolder(manifest) || LeftoverFs_IsLink(manifest))
    return false;
  std::string parent = path.substr(0, slash);
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';
  if (!SameFolder(parent, BackupsFolder())) return false;
  *set = path;
  return true;
}

// A link among the set's own folders.
std::string LinkInSet(const std::string& set) {
  for (const std::string& folder : {set, LeftoverFs_Join(set, "files"), LeftoverFs_Join(set, "registry")})
    if (LeftoverFs_IsLink(LeftoverFs_Attributes(folder))) return folder;
  return std::string();
}

// Whether the item may be taken or put back at all: a plain place, and one the program's rules allow.
LeftoverSetGuard restoreGuard;

bool MayHold(const LeftoverItem& item, const std::string& programName) {
  return Leftover_IsRestorablePlace(item) && (!restoreGuard || restoreGuard(item, programName));
}

// Removing --------------------------------------------------------------------------------------------

// One item on its way into the set, with what is needed to put it back.
struct Moved {
  LeftoverManifestEntry entry;
  HeldKey tree;  // registry items: as read, with what their deletion removed marked
};

// True when the item is back where it was.
bool PutBack(const std::string& set, const Moved& moved) {
  std::string ignored;
  bool skipped = false;
  if (moved.entry.kind == LeftoverKind::kOldValue)  // the value as it was before the removal
    return LeftoverValue_WriteSaved(moved.entry, moved.tree, false, &skipped, &ignored);
  if (IsRegistryKind(moved.entry.kind))
    return LeftoverReg_Write(moved.entry, RegHold_MarkedWhole(moved.tree), &ignored);
  return LeftoverFs_LinkOnTheWay(moved.entry.path, false).empty() &&
         LeftoverFs_Move(StoredPath(set, moved.entry), moved.entry.path, &ignored);
}

bool CreateSet(const std::string& programName, const std::vector<LeftoverItem>& items, std::string* folder,
               std::string* report) {
  // What a set could not put back is not taken.
  for (const LeftoverItem& item : items) {
    if (!MayHold(item, programName)) {
      *report = "Could not remove " + Leftover_ItemText(item) +
                ": it lies where a leftover set never puts anything back.";
      return false;
    }
  }
  std::string set;
  if (!CreateSetFolder(&set)) {
    if (!set.empty()) LeftoverFs_DeleteTree(set);
    *report = "The leftover set could not be made in " + BackupsFolder() + ".";
    return false;
  }
  LeftoverManifest manifest;
  manifest.name = programName;
  std::vector<Moved> done;
  std::string failure;
  bool allBack = true;  // whether a failure leaves nothing behind in the set
  for (std::size_t i = 0; i < items.size() && failure.empty(); ++i) {
    const LeftoverItem& item = items[i];
    Moved moved;
    moved.entry.kind = item.kind;
    moved.entry.number = static_cast<unsigned>(i);
    moved.entry.path = item.path;
    moved.entry.root = item.root;
    moved.entry.valueName = item.valueName;
    moved.entry.oldType = item.oldType;
    moved.entry.oldData = item.oldData;
    std::string why;
    if (Leftover_IsRegistry(item)) {
      BackupKey saved;
      if (!LeftoverReg_Read(moved.entry, &moved.tree, &saved, &why)) {
        failure = "Could not remove " + Leftover_ItemText(item) + ": " + why;
        break;
      }
      manifest.entries.push_back(moved.entry);
      if (!LeftoverReg_SaveFile(StoredPath(set, moved.entry), programName, moved.entry, saved) ||
          !WriteManifest(set, manifest)) {
        failure = "Could not save " + Leftover_ItemText(item) + " in " + set;
        break;
      }
      // A refused deletion puts back what it took; if it cannot, its saved file stays in the set. An
      // old value is not deleted but written over with what it had before the install.
      if (!(item.kind == LeftoverKind::kOldValue
                ? LeftoverValue_WriteOld(moved.entry, &why)
                : LeftoverReg_Delete(moved.entry, &moved.tree, &allBack, &why))) {
        failure = "Could not remove " + Leftover_ItemText(item) + ": " + why;
        break;
      }
    } else {
      // Checked right before the move: a link may have appeared anywhere on the way since the search.
      const std::string link = LeftoverFs_LinkOnTheWay(item.path, false);
      if (!link.empty()) {
        failure = "Could not remove " + item.path + ": " + link + " is a link";
        break;
      }
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (!LeftoverFs_AttributesEx(item.path, &data)) {
        failure = "Could not remove " + item.path + ": it is gone";
        break;
      }
      moved.entry.attributes = data.dwFileAttributes;
      moved.entry.creationTime = Pack(data.ftCreationTime);
      moved.entry.lastWriteTime = Pack(data.ftLastWriteTime);
      // The manifest names the item before it moves: a set interrupted in between still says where
      // everything it holds belongs.
      manifest.entries.push_back(moved.entry);
      if (!WriteManifest(set, manifest)) {
        failure = "Could not write the manifest of " + set;
        break;
      }
      if (!LeftoverFs_Move(item.path, StoredPath(set, moved.entry), &why)) {
        failure = "Could not remove " + item.path + ": " + why;
        break;
      }
    }
    done.push_back(std::move(moved));
  }
  if (failure.empty()) {
    *folder = set;
    return true;
  }
  for (auto it = done.rbegin(); it != done.rend(); ++it)
    if (!PutBack(set, *it)) allBack = false;
  // The set is dropped only when everything is back; otherwise it keeps what could not return,
  // the item that failed half-way included.
  for (const LeftoverManifestEntry& entry : manifest.entries)
    if (!IsRegistryKind(entry.kind) && LeftoverFs_Exists(StoredPath(set, entry))) allBack = false;
  if (allBack) {
    LeftoverFs_DeleteTree(set);
  } else {
    *folder = set;
    failure += "\r\nNot everything could be put back; the rest is kept in " + set + ".";
  }
  *report = failure;
  return false;
}

// Restoring -------------------------------------------------------------------------------------------

// One manifest line, checked and ready to go back.
struct Returning {
  LeftoverManifestEntry entry;
  LeftoverItem item;
  std::string stored;
  bool present = false;  // in the set (a removal stopped before an item leaves none)
  HeldKey tree;          // registry items: what goes back
};

// Puts one item back; false with *why when it could not, *skipped when something stands there now.
bool RestoreItem(const std::string& set, const Returning& r, bool* skipped, std::string* why) {
  if (r.entry.kind == LeftoverKind::kOldValue) {  // only over what the removal wrote
    if (!LeftoverValue_WriteSaved(r.entry, r.tree, true, skipped, why)) return false;
    DeleteFileA(r.stored.c_str());
    return true;
  }
  if (IsRegistryKind(r.entry.kind)) {
    // Checked right before the write, as on the way in (and again while it writes).
    *why = LeftoverReg_LinkOnTheWay(r.entry);
    if (!why->empty()) return false;
    if (LeftoverReg_Exists(r.entry)) {
      *skipped = true;
      return false;
    }
    if (!LeftoverReg_Write(r.entry, r.tree, why)) return false;
    DeleteFileA(r.stored.c_str());
    return true;
  }
  // Checked right before the move, as on the way in.
  std::string link = LinkInSet(set);
  if (link.empty()) link = LeftoverFs_LinkOnTheWay(r.entry.path, false);
  if (!link.empty()) {
    *why = link + " is a link";
    return false;
  }
  if (LeftoverFs_Exists(r.entry.path)) {
    *skipped = true;
    return false;
  }
  std::vector<std::string> made;
  const std::size_t slash = r.entry.path.rfind('\\');
  if (!LeftoverFs_CreateFolders(slash == std::string::npos ? std::string() : r.entry.path.substr(0, slash),
                                &made) ||
      !LeftoverFs_Move(r.stored, r.entry.path, why)) {
    LeftoverFs_RemoveMade(&made);
    return false;
  }
  const FILETIME creation = Unpack(r.entry.creationTime), lastWrite = Unpack(r.entry.lastWriteTime);
  SetFileAttributesA(r.entry.path.c_str(), FILE_ATTRIBUTE_NORMAL);
  LeftoverFs_SetTimes(r.entry.path, &creation, &lastWrite);
  SetFileAttributesA(r.entry.path.c_str(), LeftoverFs_Settable(r.entry.attributes));
  return true;
}

// After every item of a format 1 set is back: its manifest cannot show that it named everything the
// set holds, so only what it named goes, and the folder stays when anything else is left in it.
bool DropEmptiedSet(const std::string& set) {
  DeleteFileA(Join(set, kLeftoverRegTwinFile).c_str());
  RemoveDirectoryA(Join(set, "files").c_str());
  RemoveDirectoryA(Join(set, "registry").c_str());
  if (LeftoverFs_Children(set) != std::vector<std::string>{kLeftoverManifestFile}) return false;
  return DeleteFileA(Join(set, kLeftoverManifestFile).c_str()) && RemoveDirectoryA(set.c_str());
}

int RestoreSet(const std::string& given, std::string* report) {
  std::string set;
  if (!FindSetFolder(given, &set)) {
    *report = given + " is no leftover set.";
    return 0;
  }
  const std::string link = LinkInSet(set);
  if (!link.empty()) {
    *report = "Nothing was restored: " + link + " is a link.";
    return 0;
  }
  LeftoverManifest manifest;
  if (!ReadManifest(set, &manifest)) {
    *report = "The manifest of " + set + " is damaged or was altered: nothing was restored.";
    return 0;
  }
  // Everything is checked before anything changes.
  std::vector<Returning> items;
  std::string refused;
  for (const LeftoverManifestEntry& entry : manifest.entries) {
    Returning r;
    r.entry = entry;
    r.item = ItemOf(entry);
    r.stored = StoredPath(set, entry);
    r.present = LeftoverFs_Exists(r.stored);
    std::string why;
    if (!MayHold(r.item, manifest.name))
      refused += "Refused " + Leftover_ItemText(r.item) + ": no leftover set puts anything there.\r\n";
    else if (r.present && IsRegistryKind(entry.kind) && !LeftoverReg_LoadFile(r.stored, entry, &r.tree, &why))
      refused += "Refused " + Leftover_ItemText(r.item) + ": " + why + ".\r\n";
    items.push_back(std::move(r));
  }
  if (!refused.empty()) {
    *report = "Nothing was restored: " + set + " holds what no leftover set would put back.\r\n" + refused;
    return 0;
  }
  // Parents before what they hold: an item inside another comes back into it, rather than make it
  // anew and then find it "there again".
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return Leftover_Depth(items[a].item) < Leftover_Depth(items[b].item);
  });
  std::vector<bool> stays(items.size(), false);
  bool failed = false;
  for (std::size_t i : order) {
    const Returning& r = items[i];
    if (!r.present) continue;  // never moved in: the removal stopped before it
    const std::string text = Leftover_ItemText(r.item);
    bool skipped = false;
    std::string why;
    if (RestoreItem(set, r, &skipped, &why)) continue;
    stays[i] = true;
    if (skipped) {
      *report += "Skipped " + text + ": " + (why.empty() ? "it exists again" : why) + ".\r\n";
    } else {
      *report += "Could not restore " + text + (why.empty() ? "" : ": " + why) + ".\r\n";
      failed = true;
    }
  }
  LeftoverManifest left;
  left.name = manifest.name;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (stays[i]) left.entries.push_back(items[i].entry);
  if (!left.entries.empty()) {
    if (!WriteManifest(set, left)) {
      *report += "The manifest of " + set + " could not be rewritten.\r\n";
      failed = true;
    }
  } else if (manifest.version >= 2) {
    LeftoverFs_DeleteTree(set);
  } else if (!DropEmptiedSet(set)) {
    *report += set + " still holds what its manifest does not name; it stays there.\r\n";
  }
  return failed ? 0 : 1;
}

}  // namespace

void LeftoverSet_SetRestoreGuard(LeftoverSetGuard guard) { restoreGuard = std::move(guard); }

std::string LeftoverSet_FailureText(const std::string& folder, const std::string& report,
                                    const char* separator) {
  const char* lead = folder.empty() ? "Nothing was removed; what had been moved is back in its place."
                                    : "Not everything could be put back where it was.";
  return lead + std::string(separator) + report;
}

bool LeftoverSet_Create(const std::string& programName, const std::vector<LeftoverItem>& items,
                        std::string* folder, std::string* report) {
  std::string ignoredFolder, ignoredReport;
  if (!folder) folder = &ignoredFolder;
  if (!report) report = &ignoredReport;
  report->clear();
  try {
    return CreateSet(programName, items, folder, report);
  } catch (const std::exception&) {
    *report = "Out of memory.";
    return false;
  }
}

int LeftoverSet_Restore(const char* folder, std::string* report) {
  std::string ignored;
  if (!report) report = &ignored;
  report->clear();
  if (!folder) return 0;
  try {
    return RestoreSet(folder, report);
  } catch (const std::exception&) {
    *report += "Out of memory.";
    return 0;
  }
}

bool LeftoverSet_Delete(const char* folder) {
  try {
    // Only a set of the backups folder is deleted this way: a wrong path must not take a tree with it.
    std::string set;
    return folder && FindSetFolder(folder, &set) && LeftoverFs_DeleteTree(set);
  } catch (const std::exception&) {
    return false;
  }
}

LeftoverSetState LeftoverSet_Examine(const char* folder, std::string* name) {
  try {
    std::string set;
    if (!folder || !FindSetFolder(folder, &set)) return LeftoverSetState::kNone;
    LeftoverManifest manifest;
    if (!ReadManifest(set, &manifest)) return LeftoverSetState::kDamaged;
    if (name) *name = manifest.name;
    return LeftoverSetState::kWhole;
  } catch (const std::exception&) {
    return LeftoverSetState::kNone;
  }
}

bool LeftoverSet_ReadName(const char* folder, std::string* name) {
  return LeftoverSet_Examine(folder, name) == LeftoverSetState::kWhole;
}

std::vector<std::string> LeftoverSet_List() {
  std::vector<std::string> sets;
  const std::string backups = BackupsFolder();
  if (backups.empty()) return sets;
  for (const std::string& name : LeftoverFs_Children(backups)) {
    const std::string path = Join(backups, name);
    const DWORD attributes = LeftoverFs_Attributes(path);
    if (LeftoverFs_IsFolder(attributes) && !LeftoverFs_IsLink(attributes) &&
        LeftoverFs_Exists(Join(path, kLeftoverManifestFile)))
      sets.push_back(path);
  }
  return sets;
}
