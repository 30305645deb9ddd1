/*
 * Turns entry backups and the registry items of leftover sets into .reg file bytes and writes them
 * through a part file. ReadWholeFile feeds ReadAnyBackup, which decodes raw leftover items itself
 * and hands every other backup to Backup_ReadEntryBackup. ReadBackupFile and
 * LeftoverSet_ReadRegItems then wrap the trees in RegFileItem records with a root and a parent
 * path. RegFile_BytesFor carries each item's texts from the process code page into UTF-8, picks
 * the machine view with RegFile_PlaceOf and lets RegFile_Build make the text. RegFile_WriteFile
 * writes that text under a part name and moves it over the target, and error texts travel through
 * an optional why string that SetWhy fills only when one is given.
 */
#include "backup/reg_file_win.h"

#include <windows.h>

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/backup_format.h"
#include "backup/leftover_item.h"
#include "backup/leftover_set_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"

namespace {

// Returns the text before the last backslash, or empty when there is none: "Software\A\B" gives
// "Software\A", and "Software" gives "". RegFile_PlaceOf relies on the empty result to end its
// walk.
std::string ParentPath(const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

// True for files and folders alike, since any readable attributes count.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Files read here are backups and manifests; beyond this something is wrong with the file.
constexpr LONGLONG kReadLimit = 1 << 30;

// Reads at most limit bytes in one ReadFile call. A longer file is cut to limit without failing,
// which lets header checks read only kBackupHeaderSize bytes. An empty file succeeds with empty
// bytes, and a short read fails. The 1 GiB default fits the DWORD the read takes.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::size_t limit = kReadLimit) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(file, &size) != 0;
  if (ok) {
    bytes->resize(
        static_cast<std::size_t>(size.QuadPart < static_cast<LONGLONG>(limit) ? size.QuadPart : limit));
    DWORD read = 0;
    ok = bytes->empty() || (ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
                            read == bytes->size());
  }
  CloseHandle(file);
  return ok;
}

// Writes in pieces of at most 1 GiB so that each size fits a DWORD. A write that reports zero
// bytes ends the loop as a failure rather than repeating it forever.
bool WriteAll(HANDLE file, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const DWORD chunk = bytes.size() - at > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size() - at);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + at, chunk, &written, nullptr) || written == 0) return false;
    at += written;
  }
  return true;
}

// Counts the path in UTF-16 units, the units MAX_PATH is measured in, rather than in code-page
// bytes.
bool FitsInAPath(const std::string& path) { return Text_Wide(path.c_str()).size() < MAX_PATH; }

// The part file beside the target, so that moving it over the target stays on one volume:
// "<target>.part<pid>", or "~<pid>.part" in the target's folder where the first would not fit.
std::string PartName(const std::string& target) {
  // The process id keeps two processes writing the same target apart. For example, target
  // "C:\b\backup0003.reg" in process 42 gives "C:\b\backup0003.reg.part42", or "C:\b\~42.part"
  // when that is too long. A target with no slash gives "~42.part" in the current folder.
  const std::string pid = std::to_string(GetCurrentProcessId());
  const std::string beside = target + ".part" + pid;
  if (FitsInAPath(beside)) return beside;
  const std::size_t slash = target.find_last_of("\\/");
  return target.substr(0, slash == std::string::npos ? 0 : slash + 1) + "~" + pid + ".part";
}

// The process's text as UTF-8, the file's own encoding before it becomes UTF-16.
bool ToUtf8(std::string* text) {
  // Both shortcuts leave the bytes as they are, because text already in UTF-8, or text of ASCII
  // alone, reads the same in either encoding. The signature fits BackupFormat_ConvertTexts, which
  // RegFile_BytesFor passes it to.
  if (Text_ProcessIsUtf8() || STR_IsPlainAscii(*text)) return true;
  std::string converted;
  if (!Text_Convert(*text, CP_ACP, CP_UTF8, &converted)) return false;
  *text = std::move(converted);
  return true;
}

// None gives an empty text, so SetWhy in RegFile_BytesFor clears *why when the build succeeds.
const char* ErrorText(RegFileError error) {
  switch (error) {
    case RegFileError::NotUtf8:
      return "a name or text in it cannot be written as Unicode";
    case RegFileError::BadKeyName:
      return "a key name in it cannot be written in a .reg file";
    case RegFileError::BadValueName:
      return "a value name in it holds a line break, which no .reg file can hold";
    case RegFileError::TooDeep:
      return "its keys nest too deep";
    case RegFileError::None:
      break;
  }
  return "";
}

// A registry item of a leftover set saved through the wide calls (its "Value Data" infotag says
// "raw"): names in UTF-8 and data as the registry holds it, text data in UTF-16LE. The tree of a .reg
// item holds texts in the process's code page, as the 8-bit calls give them, so they are carried over
// here; the "Leftover Key" infotag stays UTF-8, as its "Encoding" infotag says.
bool RawTreeToProcess(BackupKey* key) {
  // Converts one UTF-8 name in place; when the code page cannot take it, the whole tree fails.
  const auto name = [](std::string* text) {
    std::string out;
    if (!Text_Convert(*text, CP_UTF8, CP_ACP, &out)) return false;
    *text = std::move(out);
    return true;
  };
  if (!name(&key->name)) return false;
  for (BackupValue& value : key->values) {
    if (!name(&value.name)) return false;
    if (!BackupFormat_IsTextType(value.type)) continue;
    // Text data is read as UTF-16LE units of two bytes each. An odd last byte is dropped by the
    // halving, and because wchar_t is two bytes on Windows the copy fills the units exactly.
    std::wstring wide(value.data.size() / 2, L'\0');
    if (!wide.empty()) std::memcpy(&wide[0], value.data.data(), wide.size() * sizeof(wchar_t));
    std::string text;
    if (!Text_FromWide(wide, CP_ACP, &text)) return false;
    value.data = std::move(text);
  }
  // Subkeys are converted the same way, depth first. The first failure ends the walk and leaves
  // the tree partly converted.
  for (BackupKey& subkey : key->subkeys)
    if (!RawTreeToProcess(&subkey)) return false;
  return true;
}

// Reads a backup file: a raw registry item of a leftover set as above, anything else as a restore
// reads it.
bool ReadAnyBackup(const std::string& path, BackupContents* contents, int* source) {
  std::string bytes;
  BackupContents read;
  // The file is decoded here once so that its infotags can be looked at; a backup that is not raw
  // is then read a second time through Backup_ReadEntryBackup.
  if (!ReadWholeFile(path, &bytes) ||
      BackupFormat_Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &read) !=
          BackupError::None)
    return false;
  bool raw = false;
  // Only the tag's text up to its first NUL is compared, so a stored terminator does not spoil the
  // match.
  for (const BackupInfotag& tag : read.infotags)
    raw = raw || (tag.name == kLeftoverRawDataInfotag && tag.data.substr(0, tag.data.find('\0')) == "raw");
  if (!raw) return Backup_ReadEntryBackup(path.c_str(), contents, source);
  // Raw items carry no uninstall source, so source becomes -1 and the caller must find the place
  // from the Leftover Key infotag.
  if (!RawTreeToProcess(&read.root)) return false;
  *source = -1;
  *contents = std::move(read);
  return true;
}

void SetWhy(std::string* why, const std::string& text) {
  if (why) *why = text;
}

// An entry backup read whole; a registry item saved in a leftover set names where it goes back in
// its "Leftover Key" infotag ("HKCU\Software\Aurora").
RegExport ReadBackupFile(const std::string& path, RegFileItem* item, std::string* why, bool* leftovers) {
  // The header check comes first so that a file that is no backup at all gives NoSuchBackup. Only
  // a file with a good header but bad contents gives ReadFailed.
  std::string head;
  std::int32_t ignored = 0;
  if (!ReadWholeFile(path, &head, kBackupHeaderSize) ||
      BackupFormat_ParseHeader(reinterpret_cast<const unsigned char*>(head.data()), head.size(), &ignored) !=
          BackupError::None) {
    SetWhy(why, "\"" + path + "\" is no backup file.");
    return RegExport::NoSuchBackup;
  }
  BackupContents contents;
  int source = -1;
  if (!ReadAnyBackup(path, &contents, &source)) {
    SetWhy(why, "The backup \"" + path + "\" is damaged or cannot be read.");
    return RegExport::ReadFailed;
  }
  // Only the first Leftover Key infotag decides, since the loop returns on success and breaks on
  // failure. For example, "HKCU\Software\A\B" gives the root label "HKCU" and the place
  // "Software\A\B". The parentPath is then "Software\A", and the tree is the key B itself.
  for (const BackupInfotag& tag : contents.infotags) {
    if (tag.name != kLeftoverKeyInfotag) continue;
    std::string place = tag.data.substr(0, tag.data.find('\0'));
    const std::size_t slash = place.find('\\');
    const int root = slash == std::string::npos ? -1 : UninstallSource_FromLabel(place.substr(0, slash));
    // An unknown root label, or a place Backup_TextToProcess cannot convert, breaks out to the
    // source check below.
    if (root < 0 || !Backup_TextToProcess(&place, BackupFormat_TextOf(contents))) break;
    item->root = root;
    item->parentPath = ParentPath(place.substr(slash + 1));
    item->tree = std::move(contents.root);
    *leftovers = true;
    return RegExport::Done;
  }
  // A raw leftover item reaches here with source -1 when its Leftover Key infotag is missing or
  // unusable, and it fails.
  if (source < 0) {
    SetWhy(why, "The backup \"" + path + "\" belongs in a registry key this program does not know.");
    return RegExport::ReadFailed;
  }
  item->root = source;
  // The entry's tree lies directly in the uninstall source's own key, so the tree's key is that
  // path plus tree.name.
  item->parentPath = UninstallSource_Path(source);
  item->tree = std::move(contents.root);
  return RegExport::Done;
}

bool ReadManifest(const std::string& folder, LeftoverManifest* manifest) {
  std::string text;
  return ReadWholeFile(Join(folder, kLeftoverManifestFile), &text) && LeftoverManifest_Decode(text, manifest);
}

// Keys, values and old values count as registry items. Entries of any other kind are passed over
// by RegFile_HasRegistryItems and LeftoverSet_ReadRegItems.
bool IsRegistryEntry(const LeftoverManifestEntry& entry) {
  // An old value's saved copy is the value as the install left it: the twin puts that back.
  return entry.kind == LeftoverKind::kKey || entry.kind == LeftoverKind::kValue ||
         entry.kind == LeftoverKind::kOldValue;
}

// Where the set keeps a registry item (leftover_manifest.h).
std::string SavedFile(const std::string& folder, const LeftoverManifestEntry& entry) {
  // For entry number 7 of folder "C:\set" this gives "C:\set\registry\7.bak".
  return Join(Join(folder, "registry"), std::to_string(entry.number) + ".bak");
}

}  // namespace

// A dot counts only when it falls after the last slash. So "C:\a.b\backup" has no extension and
// gives "C:\a.b\backup.reg", while "backup.tar.bak" gives "backup.tar.reg".
std::string RegFile_TwinPath(const std::string& backupPath) {
  const std::size_t slash = backupPath.find_last_of("\\/");
  const std::size_t dot = backupPath.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? backupPath.substr(0, dot) : backupPath) + ".reg";
}

RegFilePlace RegFile_PlaceOf(int root, const std::string& path) {
  // The user root and the 64-bit machine root map directly. So does every machine root when
  // UninstallSource_Available reports no 64-bit source.
  if (root == kSourceUser) return RegFilePlace::CurrentUser;
  if (root == kSourceMachine64 || !UninstallSource_Available(kSourceMachine64)) return RegFilePlace::Machine;
  // Walks up to the nearest key that opens under HKEY_LOCAL_MACHINE, because a key that is gone
  // cannot be asked whether it is shared: "Software\A\B" is tried, then "Software\A", then
  // "Software". The 8-bit call takes the path in the process code page, which is why
  // RegFile_BytesFor passes the unconverted path.
  for (std::string at = path; !at.empty(); at = ParentPath(at)) {
    RegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, at.c_str(), 0, KEY_QUERY_VALUE, key.receive()) != ERROR_SUCCESS)
      continue;
    return UninstallSource_SameKey(kSourceMachine, kSourceMachine64, at.c_str())
               ? RegFilePlace::Machine
               : RegFilePlace::Machine32OnWow;
  }
  // When no key of the path opens, the 32-bit view is assumed.
  return RegFilePlace::Machine32OnWow;
}

bool RegFile_BytesFor(const std::vector<RegFileItem>& items, const char* comment, std::string* bytes,
                      std::string* why) {
  try {
    std::vector<RegFileKey> keys;
    for (const RegFileItem& item : items) {
      RegFileKey key;
      // The tree is copied because the conversion to UTF-8 rewrites it and items is const.
      key.tree = item.tree;
      std::string parent = item.parentPath;
      if (!ToUtf8(&parent) || !BackupFormat_ConvertTexts(&key.tree, ToUtf8)) {
        SetWhy(why, ErrorText(RegFileError::NotUtf8));
        return false;
      }
      // RegFile_PlaceOf gets the unconverted item.parentPath, since its registry call takes the
      // process code page, while the file gets the UTF-8 parent.
      key.parent = RegFile_FullPath(RegFile_PlaceOf(item.root, item.parentPath), parent);
      keys.push_back(std::move(key));
    }
    const RegFileError error = RegFile_Build(keys, comment ? comment : "", bytes);
    SetWhy(why, ErrorText(error));
    return error == RegFileError::None;
  } catch (const std::exception&) {
    SetWhy(why, "out of memory");
    return false;
  }
}

bool RegFile_WriteFile(const std::string& path, const std::string& bytes, bool replace) {
  if (!replace && Exists(path)) return false;
  // The part is created with CREATE_ALWAYS, so a part left by an earlier run with the same process
  // id is overwritten.
  const std::string part = PartName(path);
  HANDLE file =
      CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Flushing before the move makes the data reach the disk before the file takes the target's
  // name. A failed close also counts as a failure.
  bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
  if (!CloseHandle(file)) ok = false;
  // Without MOVEFILE_REPLACE_EXISTING the move itself refuses a file that appeared meanwhile.
  if (ok && !MoveFileExA(part.c_str(), path.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) ok = false;
  // Any failure after the part is created removes the part, so the target keeps what it held.
  if (!ok) DeleteFileA(part.c_str());
  return ok;
}

bool RegFile_WriteForItems(const std::string& path, const std::vector<RegFileItem>& items,
                           const char* comment) {
  // Deleting a file that is not there counts as success. Thanks to the short circuit, GetLastError
  // is read only after DeleteFileA has failed.
  if (items.empty()) return DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
  std::string bytes;
  return RegFile_BytesFor(items, comment, &bytes) && RegFile_WriteFile(path, bytes, true);
}

bool RegFile_WriteEntryTwin(const std::string& backupPath, const KeyTree& tree, int source) {
  try {
    // Copying the tree can throw, and that is caught below as a false result. The twin is written
    // without replace, so an existing twin is never overwritten.
    std::vector<RegFileItem> items(1);
    items[0].root = source;
    items[0].parentPath = UninstallSource_Path(source);
    items[0].tree = tree;
    std::string bytes;
    return RegFile_BytesFor(items, kRegFileEntryComment, &bytes) &&
           RegFile_WriteFile(RegFile_TwinPath(backupPath), bytes, false);
  } catch (const std::exception&) {
    return false;
  }
}

RegExport RegFile_ReadBackup(const std::string& path, std::vector<RegFileItem>* items, std::string* why,
                             bool* leftovers) {
  // The local flag lets callers pass no leftovers pointer. *leftovers starts false and becomes
  // true only for a leftover item or a leftover set.
  bool ignored = false;
  if (!leftovers) leftovers = &ignored;
  *leftovers = false;
  try {
    // items is cleared first, so every result other than Done leaves it empty.
    items->clear();
    if (!Exists(path)) {
      SetWhy(why, "There is no backup \"" + path + "\".");
      return RegExport::NoSuchBackup;
    }
    if (!IsFolder(path)) {
      RegFileItem item;
      const RegExport read = ReadBackupFile(path, &item, why, leftovers);
      if (read == RegExport::Done) items->push_back(std::move(item));
      return read;
    }
    LeftoverManifest manifest;
    // A folder counts as a leftover set once its manifest reads. From then on *leftovers stays
    // true even when its items fail to read.
    if (!ReadManifest(path, &manifest)) {
      SetWhy(why, "\"" + path + "\" is no leftover set.");
      return RegExport::NoSuchBackup;
    }
    *leftovers = true;
    if (!LeftoverSet_ReadRegItems(path, manifest, items, why)) return RegExport::ReadFailed;
    if (items->empty()) {
      SetWhy(why, "The leftover set \"" + path + "\" holds no registry keys or values.");
      return RegExport::NoRegistryItems;
    }
    return RegExport::Done;
  } catch (const std::exception&) {
    SetWhy(why, "Out of memory.");
    return RegExport::ReadFailed;
  }
}

// For a file only the header is checked, so any backup file counts. A folder needs at least one
// registry entry whose saved file is present.
bool RegFile_HasRegistryItems(const std::string& path) {
  if (!IsFolder(path)) {
    std::string head;
    std::int32_t ignored = 0;
    return ReadWholeFile(path, &head, kBackupHeaderSize) &&
           BackupFormat_ParseHeader(reinterpret_cast<const unsigned char*>(head.data()), head.size(),
                                    &ignored) == BackupError::None;
  }
  LeftoverManifest manifest;
  if (!ReadManifest(path, &manifest)) return false;
  for (const LeftoverManifestEntry& entry : manifest.entries)
    if (IsRegistryEntry(entry) && Exists(SavedFile(path, entry))) return true;
  return false;
}

RegExport RegFile_Export(const std::string& backupPath, const std::string& target, std::string* why) {
  std::vector<RegFileItem> items;
  bool leftovers = false;
  const RegExport read = RegFile_ReadBackup(backupPath, &items, why, &leftovers);
  if (read != RegExport::Done) return read;
  // reason is kept apart from why so that it can be set into the longer message for the whole
  // backup.
  std::string bytes, reason;
  const char* comment = leftovers ? kRegFileLeftoversComment : kRegFileEntryComment;
  // A failure to build the text is reported as ReadFailed, since the backup's data is the cause,
  // not the target.
  if (!RegFile_BytesFor(items, comment, &bytes, &reason)) {
    SetWhy(why, "The backup \"" + backupPath + "\" cannot be written as a .reg file: " + reason + ".");
    return RegExport::ReadFailed;
  }
  if (!RegFile_WriteFile(target, bytes, true)) {
    SetWhy(why, "\"" + target + "\" could not be written.");
    return RegExport::WriteFailed;
  }
  return RegExport::Done;
}

bool LeftoverSet_ReadRegItems(const std::string& folder, const LeftoverManifest& manifest,
                              std::vector<RegFileItem>* items, std::string* why) {
  try {
    std::vector<RegFileItem> read;
    // Items follow the manifest's order. They are gathered in read and moved into *items only at
    // the end, so a failure leaves *items as it was.
    for (const LeftoverManifestEntry& entry : manifest.entries) {
      if (!IsRegistryEntry(entry)) continue;
      const std::string saved = SavedFile(folder, entry);
      // A saved file that is missing is skipped, not treated as an error.
      if (!Exists(saved)) continue;
      BackupContents contents;
      int ignored = 0;
      // An entry whose root UninstallSource_Label does not know fails the whole read, just like a
      // damaged file. The source that ReadAnyBackup gives is ignored, because the manifest entry
      // names the root.
      if (!UninstallSource_Label(entry.root) || !ReadAnyBackup(saved, &contents, &ignored)) {
        SetWhy(why, "The saved registry item \"" + saved + "\" is damaged or cannot be read.");
        return false;
      }
      RegFileItem item;
      item.root = entry.root;
      // A key's record is the key itself; a value's is the key it is in, holding that value alone.
      item.parentPath = ParentPath(entry.path);
      item.tree = std::move(contents.root);
      read.push_back(std::move(item));
    }
    *items = std::move(read);
    return true;
  } catch (const std::exception&) {
    SetWhy(why, "Out of memory.");
    return false;
  }
}

// No why is asked for here. When no registry item is present, RegFile_WriteForItems deletes
// leftovers.reg.
bool LeftoverSet_WriteRegTwin(const std::string& folder, const LeftoverManifest& manifest) {
  std::vector<RegFileItem> items;
  return LeftoverSet_ReadRegItems(folder, manifest, &items) &&
         RegFile_WriteForItems(Join(folder, kLeftoverRegTwinFile), items, kRegFileLeftoversComment);
}
