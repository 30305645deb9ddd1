#include "backup/leftover_set_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <exception>
#include <set>

#include "backup/backup_file_win.h"
#include "backup/backup_format.h"
#include "backup/leftover_manifest.h"
#include "catalogue/registry_key_tree_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/uninstall_source_win.h"

namespace {

std::set<std::string> linksForTests;  // folded paths

constexpr int kMoveAttempts = 8;
constexpr DWORD kMoveRetryMs = 60;
bool crossVolumeForTests = false;

std::string Folded(std::string text) {
  for (char& c : text) c = FoldLowerA(c);
  return text;
}

std::string Join(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

bool IsRegistryKind(LeftoverKind kind) { return kind == LeftoverKind::kKey || kind == LeftoverKind::kValue; }

// Attributes SetFileAttributes takes: the folder and link bits are the item's nature, not settable.
DWORD Settable(DWORD attributes) {
  attributes &= ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool Exists(const std::string& path) {
  return LeftoverFs_Attributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::uint64_t Pack(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME Unpack(std::uint64_t value) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(value);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return time;
}

std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = text ? text : "error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!message.empty() && IsBlankByte(message.back())) message.pop_back();
  return message;
}

// The names inside a folder, without "." and "..".
std::vector<std::string> Children(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(Join(folder, "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (std::strcmp(found.cFileName, ".") && std::strcmp(found.cFileName, ".."))
      names.push_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

// Deletes a tree. A link goes as the link itself; nothing behind it is touched.
bool DeleteTree(const std::string& path) {
  const DWORD attributes = LeftoverFs_Attributes(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!IsFolder(attributes)) return DeleteFileA(path.c_str()) != 0;
  if (!LeftoverFs_IsLink(attributes))
    for (const std::string& name : Children(path))
      if (!DeleteTree(Join(path, name))) return false;
  return RemoveDirectoryA(path.c_str()) != 0;
}

bool SameBytes(const std::string& a, const std::string& b) {
  HANDLE fa = CreateFileA(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE fb = CreateFileA(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  bool same = fa != INVALID_HANDLE_VALUE && fb != INVALID_HANDLE_VALUE;
  std::vector<char> ba(1 << 16), bb(1 << 16);
  while (same) {
    DWORD ra = 0, rb = 0;
    if (!ReadFile(fa, ba.data(), static_cast<DWORD>(ba.size()), &ra, nullptr) ||
        !ReadFile(fb, bb.data(), static_cast<DWORD>(bb.size()), &rb, nullptr) || ra != rb ||
        std::memcmp(ba.data(), bb.data(), ra) != 0) {
      same = false;
      break;
    }
    if (ra == 0) break;
  }
  if (fa != INVALID_HANDLE_VALUE) CloseHandle(fa);
  if (fb != INVALID_HANDLE_VALUE) CloseHandle(fb);
  return same;
}

bool SetTimes(const std::string& path, const FILETIME* creation, const FILETIME* lastWrite) {
  HANDLE handle =
      CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool set = SetFileTime(handle, creation, nullptr, lastWrite) != 0;
  CloseHandle(handle);
  return set;
}

// A copy of a tree, compared byte for byte, with attributes and times. Links are refused: copying one
// would copy what lies behind it.
bool CopyTree(const std::string& from, const std::string& to, std::string* why) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(from.c_str(), GetFileExInfoStandard, &data)) {
    *why = SystemMessage(GetLastError());
    return false;
  }
  const DWORD attributes = LeftoverFs_Attributes(from.c_str());
  if (LeftoverFs_IsLink(attributes)) {
    *why = from + " is a link, which is not copied to another volume";
    return false;
  }
  if (IsFolder(attributes)) {
    if (!CreateDirectoryA(to.c_str(), nullptr)) {
      *why = SystemMessage(GetLastError());
      return false;
    }
    for (const std::string& name : Children(from))
      if (!CopyTree(Join(from, name), Join(to, name), why)) return false;
  } else {
    if (!CopyFileA(from.c_str(), to.c_str(), TRUE)) {
      *why = SystemMessage(GetLastError());
      return false;
    }
    if (!SameBytes(from, to)) {
      *why = "the copy of " + from + " differs from it";
      return false;
    }
  }
  SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!SetTimes(to, &data.ftCreationTime, &data.ftLastWriteTime) ||
      !SetFileAttributesA(to.c_str(), Settable(attributes))) {
    *why = "the attributes of " + from + " could not be copied";
    return false;
  }
  return true;
}

// Moves a file-system item, the link itself when it is one: a rename, or else copy, compare, then
// delete. A source that cannot be deleted whole after a copy keeps what it still had and gets back
// what went.
bool MoveItem(const std::string& from, const std::string& to, std::string* why) {
  DWORD error = ERROR_NOT_SAME_DEVICE;
  // Another program holding a file open for a moment (the shell noting a change, a search indexer, a
  // virus scanner) makes a rename fail now and succeed a little later.
  for (int attempt = 0; !crossVolumeForTests; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), 0)) return true;
    error = GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION && error != ERROR_ACCESS_DENIED) ||
        attempt == kMoveAttempts - 1)
      break;
    Sleep(kMoveRetryMs);
  }
  if (error != ERROR_NOT_SAME_DEVICE) {
    *why = SystemMessage(error);
    return false;
  }
  // Across volumes the rename checked nothing: what stands at the destination is not ours to replace,
  // and not ours to delete when the copy fails.
  if (Exists(to)) {
    *why = to + " exists";
    return false;
  }
  if (!CopyTree(from, to, why)) {
    DeleteTree(to);
    return false;
  }
  if (!DeleteTree(from)) {
    *why = SystemMessage(GetLastError());
    std::string ignored;
    // Whatever the deletion took comes back from the copy; the copy then goes, unless something could
    // not come back: then the copy is the only one left and stays.
    const std::function<bool(const std::string&, const std::string&)> mergeBack =
        [&](const std::string& copy, const std::string& original) {
          const DWORD attributes = LeftoverFs_Attributes(original.c_str());
          if (attributes == INVALID_FILE_ATTRIBUTES) return CopyTree(copy, original, &ignored);
          bool back = true;
          if (IsFolder(attributes) && !LeftoverFs_IsLink(attributes))
            for (const std::string& name : Children(copy))
              back = mergeBack(Join(copy, name), Join(original, name)) && back;
          return back;
        };
    if (mergeBack(to, from)) DeleteTree(to);
    return false;
  }
  return true;
}

bool CreateFolders(const std::string& path) {
  if (path.empty() || Exists(path)) return true;
  const std::size_t slash = path.rfind('\\');
  if (slash != std::string::npos && slash > 2 && !CreateFolders(path.substr(0, slash))) return false;
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Registry -------------------------------------------------------------------------------------------

HKEY RootKey(int root) { return UninstallSource_Root(root); }
REGSAM View(int root) { return UninstallSource_View(root); }

std::string ParentPath(const std::string& keyPath) {
  const std::size_t slash = keyPath.rfind('\\');
  return slash == std::string::npos ? std::string() : keyPath.substr(0, slash);
}
std::string LastName(const std::string& keyPath) {
  const std::size_t slash = keyPath.rfind('\\');
  return slash == std::string::npos ? keyPath : keyPath.substr(slash + 1);
}

bool KeyExists(int root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(RootKey(root), path.c_str(), 0, KEY_READ | View(root), &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool DeleteKeyTree(int root, HKEY parent, const std::string& name) {
  // A link that appeared since the key was saved: never deleted through.
  if (REG_IsLink(parent, name.c_str(), View(root))) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ | View(root), &key) != ERROR_SUCCESS) return false;
  std::vector<std::string> names;
  // A key name of 255 UTF-16 units takes up to three times as many bytes in UTF-8.
  char buffer[kMaxKeyNameLength * kMaxUtf8BytesPerUnit + 1];
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof buffer;
    const LONG status = RegEnumKeyExA(key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      RegCloseKey(key);
      return false;
    }
    names.emplace_back(buffer, length);
  }
  bool deleted = true;
  for (const std::string& child : names) deleted = deleted && DeleteKeyTree(root, key, child);
  RegCloseKey(key);
  return deleted && UninstallSource_DeleteSubkey(root, parent, name.c_str()) == ERROR_SUCCESS;
}

// The saved state of one registry item: the key's whole tree, or the one value as the only value of
// a record named after its key.
bool ReadRegistryItem(const LeftoverManifestEntry& entry, BackupKey* saved, std::string* why) {
  const std::string parent = entry.kind == LeftoverKind::kKey ? ParentPath(entry.path) : entry.path;
  HKEY key = nullptr;
  if (RegOpenKeyExA(RootKey(entry.root), parent.c_str(), 0, KEY_READ | View(entry.root), &key) !=
      ERROR_SUCCESS) {
    *why = "it is gone";
    return false;
  }
  bool read = false;
  if (entry.kind == LeftoverKind::kKey) {
    read = RegKeyTree_Read(key, LastName(entry.path).c_str(), saved, View(entry.root));
  } else {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, entry.valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      std::string data(size, '\0');
      if (RegQueryValueExA(key, entry.valueName.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(size ? &data[0] : nullptr), &size) == ERROR_SUCCESS) {
        data.resize(size);
        saved->name = LastName(entry.path);
        saved->values.push_back({entry.valueName, type, data});
        read = true;
      }
    }
  }
  RegCloseKey(key);
  if (!read) *why = "it could not be read";
  return read;
}

bool DeleteRegistryItem(const LeftoverManifestEntry& entry) {
  HKEY key = nullptr;
  const std::string parent = entry.kind == LeftoverKind::kKey ? ParentPath(entry.path) : entry.path;
  if (RegOpenKeyExA(RootKey(entry.root), parent.c_str(), 0, KEY_READ | KEY_WRITE | View(entry.root), &key) !=
      ERROR_SUCCESS)
    return false;
  const bool deleted = entry.kind == LeftoverKind::kKey
                           ? DeleteKeyTree(entry.root, key, LastName(entry.path))
                           : RegDeleteValueA(key, entry.valueName.c_str()) == ERROR_SUCCESS;
  RegCloseKey(key);
  return deleted;
}

// Writes a saved item back below its parent (created when missing), merging into what is there. A
// value's record is its key holding that value alone, so both go back the same way.
bool WriteRegistryItem(const LeftoverManifestEntry& entry, const BackupKey& saved) {
  const std::string parent = ParentPath(entry.path);
  HKEY key = nullptr;
  if (RegCreateKeyExA(RootKey(entry.root), parent.c_str(), 0, nullptr, 0, KEY_WRITE | View(entry.root),
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const bool written = RegKeyTree_Write(key, saved, View(entry.root));
  RegCloseKey(key);
  return written;
}

bool ValueExists(const LeftoverManifestEntry& entry) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(RootKey(entry.root), entry.path.c_str(), 0, KEY_READ | View(entry.root), &key) !=
      ERROR_SUCCESS)
    return false;
  const bool exists =
      RegQueryValueExA(key, entry.valueName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return exists;
}

// Files of a set ------------------------------------------------------------------------------------

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size() && FlushFileBuffers(file);
  CloseHandle(file);
  // Replaced in one step, so a set always has a whole manifest.
  if (!ok || !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (1 << 30);
  if (ok) {
    bytes->resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    ok = bytes->empty() || (ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
                            read == bytes->size());
  }
  CloseHandle(file);
  return ok;
}

std::string StoredPath(const std::string& set, const LeftoverManifestEntry& entry) {
  const std::string number = std::to_string(entry.number);
  return IsRegistryKind(entry.kind) ? Join(Join(set, "registry"), number + ".bak")
                                    : Join(Join(set, "files"), number);
}

bool WriteManifest(const std::string& set, const LeftoverManifest& manifest) {
  return WriteWholeFile(Join(set, kLeftoverManifestFile), LeftoverManifest_Encode(manifest));
}

bool ReadManifest(const std::string& set, LeftoverManifest* manifest) {
  std::string text;
  return ReadWholeFile(Join(set, kLeftoverManifestFile), &text) && LeftoverManifest_Decode(text, manifest);
}

bool SaveRegistryFile(const std::string& path, const std::string& programName,
                      const LeftoverManifestEntry& entry, const BackupKey& saved) {
  BackupContents contents;
  contents.infotags.push_back({kApplicationNameTag, programName + std::string(1, '\0')});
  contents.infotags.push_back({kLeftoverKeyInfotag, std::string(Leftover_RootName(entry.root)) + "\\" +
                                                        entry.path + std::string(1, '\0')});
  // Names and texts outside ASCII in a UTF-8 process are marked so, as entry backups are.
  if (Backup_ProcessText() == BackupText::Utf8 &&
      (!STR_IsPlainAscii(programName) || BackupFormat_HasOtherText(saved)))
    contents.infotags.push_back({kEncodingTag, std::string(kUtf8Encoding) + std::string(1, '\0')});
  contents.root = saved;
  std::string bytes;
  return BackupFormat_Encode(contents, &bytes) == BackupError::None && WriteWholeFile(path, bytes);
}

bool LoadRegistryFile(const std::string& path, BackupKey* saved) {
  std::string bytes;
  BackupContents contents;
  if (!ReadWholeFile(path, &bytes) ||
      BackupFormat_Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &contents) !=
          BackupError::None)
    return false;
  *saved = std::move(contents.root);
  return true;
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

// One item on its way into the set, with what is needed to put it back.
struct Moved {
  LeftoverManifestEntry entry;
  BackupKey saved;
};

// True when the item is back where it was.
bool PutBack(const std::string& set, const Moved& moved) {
  if (IsRegistryKind(moved.entry.kind)) return WriteRegistryItem(moved.entry, moved.saved);
  std::string ignored;
  return MoveItem(StoredPath(set, moved.entry), moved.entry.path, &ignored);
}

bool CreateSet(const std::string& programName, const std::vector<LeftoverItem>& items, std::string* folder,
               std::string* report) {
  std::string set;
  if (!CreateSetFolder(&set)) {
    if (!set.empty()) DeleteTree(set);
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
    std::string why;
    if (Leftover_IsRegistry(item)) {
      if (!Leftover_RootName(item.root) || !ReadRegistryItem(moved.entry, &moved.saved, &why)) {
        failure = "Could not remove " + Leftover_ItemText(item) + ": " + why;
        break;
      }
      manifest.entries.push_back(moved.entry);
      if (!SaveRegistryFile(StoredPath(set, moved.entry), programName, moved.entry, moved.saved) ||
          !WriteManifest(set, manifest)) {
        failure = "Could not save " + Leftover_ItemText(item) + " in " + set;
        break;
      }
      if (!DeleteRegistryItem(moved.entry)) {
        // What a refused deletion took comes back; if it cannot, its saved file stays in the set.
        if (!WriteRegistryItem(moved.entry, moved.saved)) allBack = false;
        failure = "Could not remove " + Leftover_ItemText(item) + ": it could not be deleted";
        break;
      }
    } else {
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (!GetFileAttributesExA(item.path.c_str(), GetFileExInfoStandard, &data)) {
        failure = "Could not remove " + item.path + ": it is gone";
        break;
      }
      moved.entry.attributes = LeftoverFs_Attributes(item.path.c_str());
      moved.entry.creationTime = Pack(data.ftCreationTime);
      moved.entry.lastWriteTime = Pack(data.ftLastWriteTime);
      // The manifest names the item before it moves: a set interrupted in between still says where
      // everything it holds belongs.
      manifest.entries.push_back(moved.entry);
      if (!WriteManifest(set, manifest)) {
        failure = "Could not write the manifest of " + set;
        break;
      }
      if (!MoveItem(item.path, StoredPath(set, moved.entry), &why)) {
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
    if (!IsRegistryKind(entry.kind) && Exists(StoredPath(set, entry))) allBack = false;
  if (allBack) {
    DeleteTree(set);
  } else {
    *folder = set;
    failure += "\r\nNot everything could be put back; the rest is kept in " + set + ".";
  }
  *report = failure;
  return false;
}

int RestoreSet(const std::string& set, std::string* report) {
  LeftoverManifest manifest;
  if (!ReadManifest(set, &manifest)) {
    *report = set + " is no leftover set.";
    return 0;
  }
  LeftoverManifest left;
  left.name = manifest.name;
  bool failed = false;
  for (const LeftoverManifestEntry& entry : manifest.entries) {
    const std::string stored = StoredPath(set, entry);
    const bool registry = IsRegistryKind(entry.kind);
    LeftoverItem item;
    item.kind = entry.kind;
    item.path = entry.path;
    item.root = entry.root;
    item.valueName = entry.valueName;
    const std::string text = Leftover_ItemText(item);
    if (!Exists(stored)) continue;  // never moved in: the removal stopped before it
    if (registry) {
      const bool there =
          entry.kind == LeftoverKind::kKey ? KeyExists(entry.root, entry.path) : ValueExists(entry);
      BackupKey saved;
      if (there) {
        *report += "Skipped " + text + ": it exists again.\r\n";
        left.entries.push_back(entry);
      } else if (!LoadRegistryFile(stored, &saved) || !WriteRegistryItem(entry, saved)) {
        *report += "Could not restore " + text + ".\r\n";
        left.entries.push_back(entry);
        failed = true;
      } else {
        DeleteFileA(stored.c_str());
      }
      continue;
    }
    if (Exists(entry.path)) {
      *report += "Skipped " + text + ": it exists again.\r\n";
      left.entries.push_back(entry);
      continue;
    }
    std::string why;
    const std::size_t slash = entry.path.rfind('\\');
    if (!CreateFolders(slash == std::string::npos ? std::string() : entry.path.substr(0, slash)) ||
        !MoveItem(stored, entry.path, &why)) {
      *report += "Could not restore " + text + (why.empty() ? "" : ": " + why) + ".\r\n";
      left.entries.push_back(entry);
      failed = true;
      continue;
    }
    const FILETIME creation = Unpack(entry.creationTime), lastWrite = Unpack(entry.lastWriteTime);
    SetFileAttributesA(entry.path.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetTimes(entry.path, &creation, &lastWrite);
    SetFileAttributesA(entry.path.c_str(), Settable(entry.attributes));
  }
  if (left.entries.empty()) {
    DeleteTree(set);
  } else if (!WriteManifest(set, left)) {
    *report += "The manifest of " + set + " could not be rewritten.\r\n";
    failed = true;
  }
  return failed ? 0 : 1;
}

}  // namespace

unsigned long LeftoverFs_Attributes(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && !linksForTests.empty() && linksForTests.count(Folded(path)))
    attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes;
}

bool LeftoverFs_IsLink(unsigned long attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void LeftoverFs_SetLinksForTests(const std::vector<std::string>& paths) {
  linksForTests.clear();
  for (const std::string& path : paths) linksForTests.insert(Folded(path));
}

bool LeftoverFs_IsMarkedLink(const std::string& path) {
  return !linksForTests.empty() && linksForTests.count(Folded(path)) > 0;
}

void LeftoverFs_SetCrossVolumeForTests(bool crossVolume) { crossVolumeForTests = crossVolume; }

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
  if (!folder) return false;
  LeftoverManifest manifest;
  // Only a leftover set is deleted this way: a wrong path must not take a tree with it.
  if (!ReadManifest(folder, &manifest)) return false;
  return DeleteTree(folder);
}

bool LeftoverSet_ReadName(const char* folder, std::string* name) {
  LeftoverManifest manifest;
  if (!folder || !ReadManifest(folder, &manifest)) return false;
  *name = manifest.name;
  return true;
}

std::vector<std::string> LeftoverSet_List() {
  std::vector<std::string> sets;
  const std::string backups = BackupsFolder();
  if (backups.empty()) return sets;
  for (const std::string& name : Children(backups)) {
    const std::string path = Join(backups, name);
    const DWORD attributes = LeftoverFs_Attributes(path.c_str());
    if (IsFolder(attributes) && !LeftoverFs_IsLink(attributes) && Exists(Join(path, kLeftoverManifestFile)))
      sets.push_back(path);
  }
  return sets;
}
