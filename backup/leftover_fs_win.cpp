/*
 * Wraps the Win32 file calls the leftover code uses so that every attribute it reads passes
 * through LeftoverFs_Seen, which can add the reparse-point bit to paths marked for tests.
 * LeftoverFs_Attributes, LeftoverFs_AttributesEx and LeftoverFsListing all report through it, and
 * deleting, copying and finding links decide from those answers. LeftoverFs_Move renames with a
 * few retries. Across volumes it copies with CopyTree, checks each file byte for byte, deletes the
 * source, and merges back whatever a partial deletion took. Two test switches, a set of folded
 * paths and a cross-volume flag, are file-level state that every call shares.
 */
#include "backup/leftover_fs_win.h"

#include <cstring>
#include <functional>
#include <set>

#include "catalogue/text_rules.h"
#include "shell/system_message_win.h"

namespace {

// Paths are stored as Folded gives them, so LeftoverFs_Seen matches a path whatever its case, as
// far as FoldLowerA folds it.
std::set<std::string> reparsePointsForTests;  // folded paths

// Up to 8 rename tries with 7 waits of 60 ms between them, about 420 ms at most before a held
// source is given up.
constexpr int kMoveAttempts = 8;
constexpr DWORD kMoveRetryMs = 60;
bool crossVolumeForTests = false;

std::string Folded(std::string text) {
  for (char& c : text) c = FoldLowerA(c);
  return text;
}

// When the system has no text for the code, the result is "error N", so a why string always says
// something.
std::string SystemMessage(DWORD error) {
  const std::string message = SystemMessage_Text(error);
  return message.empty() ? "error " + std::to_string(error) : message;
}

// Reads both files in 64 KiB chunks. The result is false when either file cannot be opened, a read
// fails, or the two reads return different counts or different bytes. Both reads returning 0
// together ends the loop with same still true.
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

}  // namespace

std::string LeftoverFs_Join(const std::string& folder, const std::string& name) {
  return folder + "\\" + name;
}

// Example: a read-only folder, 0x11, becomes 0x01. A plain folder, 0x10, keeps no bits and becomes
// FILE_ATTRIBUTE_NORMAL, the value that stands for no attributes.
DWORD LeftoverFs_Settable(DWORD attributes) {
  attributes &= ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool LeftoverFs_Exists(const std::string& path) {
  return LeftoverFs_Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool LeftoverFs_IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> LeftoverFs_Children(const std::string& folder) {
  std::vector<std::string> names;
  for (LeftoverFsListing listing(folder); listing.Next();) names.push_back(listing.found().cFileName);
  return names;
}

bool LeftoverFs_DeleteTree(const std::string& path) {
  const DWORD attributes = LeftoverFs_Attributes(path);
  // A missing path counts as deleted, so deleting the same tree twice succeeds.
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // The read-only bit is cleared first because DeleteFileA and RemoveDirectoryA refuse read-only
  // items.
  if (readOnly) SetFileAttributesA(path.c_str(), LeftoverFs_Settable(attributes & ~FILE_ATTRIBUTE_READONLY));
  bool deleted = true;
  if (!LeftoverFs_IsFolder(attributes)) {
    deleted = DeleteFileA(path.c_str()) != 0;
  } else {
    // A link to a folder is not listed, so the RemoveDirectoryA below removes the link itself and
    // nothing behind it. The first child that fails stops the walk, and its error stays as the
    // last error.
    if (!LeftoverFs_IsLink(attributes))
      for (const std::string& name : LeftoverFs_Children(path))
        if (!LeftoverFs_DeleteTree(LeftoverFs_Join(path, name))) {
          deleted = false;
          break;
        }
    deleted = deleted && RemoveDirectoryA(path.c_str()) != 0;
  }
  // The read-only bit goes back on what is left. The last error is kept across SetFileAttributesA
  // because LeftoverFs_Move reads GetLastError after a failed deletion.
  if (!deleted && readOnly) {
    const DWORD error = GetLastError();
    SetFileAttributesA(path.c_str(), LeftoverFs_Settable(attributes));
    SetLastError(error);
  }
  return deleted;
}

bool LeftoverFs_SetTimes(const std::string& path, const FILETIME* creation, const FILETIME* lastWrite) {
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened, and FILE_FLAG_OPEN_REPARSE_POINT makes a
  // link's own times the ones set. The last-access time is passed as nullptr and left unchanged.
  HANDLE handle =
      CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool set = SetFileTime(handle, creation, nullptr, lastWrite) != 0;
  CloseHandle(handle);
  return set;
}

namespace {

// A copy of a tree, compared byte for byte, with attributes and times. Links are refused: copying one
// would copy what lies behind it.
bool CopyTree(const std::string& from, const std::string& to, std::string* why) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!LeftoverFs_AttributesEx(from, &data)) {
    *why = SystemMessage(GetLastError());
    return false;
  }
  const DWORD attributes = data.dwFileAttributes;
  if (LeftoverFs_IsLink(attributes)) {
    *why = from + " is a link, which is not copied to another volume";
    return false;
  }
  // A folder is created before its children are copied into it. Its own times are set only
  // afterwards, because adding children changes a folder's last-write time.
  if (LeftoverFs_IsFolder(attributes)) {
    if (!CreateDirectoryA(to.c_str(), nullptr)) {
      *why = SystemMessage(GetLastError());
      return false;
    }
    for (const std::string& name : LeftoverFs_Children(from))
      if (!CopyTree(LeftoverFs_Join(from, name), LeftoverFs_Join(to, name), why)) return false;
  } else {
    // TRUE makes CopyFileA fail rather than overwrite anything already at the destination.
    if (!CopyFileA(from.c_str(), to.c_str(), TRUE)) {
      *why = SystemMessage(GetLastError());
      return false;
    }
    if (!SameBytes(from, to)) {
      *why = "the copy of " + from + " differs from it";
      return false;
    }
  }
  // Attributes go to NORMAL first, then the times are written, then the source's settable
  // attributes are applied last.
  SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!LeftoverFs_SetTimes(to, &data.ftCreationTime, &data.ftLastWriteTime) ||
      !SetFileAttributesA(to.c_str(), LeftoverFs_Settable(attributes))) {
    *why = "the attributes of " + from + " could not be copied";
    return false;
  }
  return true;
}

}  // namespace

// Moves a file-system item, the link itself when it is one: a rename, or else copy, compare, then
// delete. A source that cannot be deleted whole after a copy keeps what it still had and gets back
// what went.
bool LeftoverFs_Move(const std::string& from, const std::string& to, std::string* why) {
  DWORD error = ERROR_NOT_SAME_DEVICE;
  // Another program holding a file open for a moment (the shell noting a change, a search indexer, a
  // virus scanner) makes a rename fail now and succeed a little later.
  for (int attempt = 0; !crossVolumeForTests; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), 0)) return true;
    error = GetLastError();
    // Only sharing, lock and access-denied failures are retried. MoveFileExA with no flags does
    // not copy across volumes, so a move between volumes fails with ERROR_NOT_SAME_DEVICE and
    // leaves the loop at once.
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
  if (LeftoverFs_Exists(to)) {
    *why = to + " exists";
    return false;
  }
  if (!CopyTree(from, to, why)) {
    // The destination was checked absent above, so everything at it now came from this copy and
    // can go.
    LeftoverFs_DeleteTree(to);
    return false;
  }
  if (!LeftoverFs_DeleteTree(from)) {
    *why = SystemMessage(GetLastError());
    std::string ignored;
    // Whatever the deletion took comes back from the copy; the copy then goes, unless something could
    // not come back: then the copy is the only one left and stays.
    const std::function<bool(const std::string&, const std::string&)> mergeBack =
        [&](const std::string& copy, const std::string& original) {
          const DWORD attributes = LeftoverFs_Attributes(original);
          if (attributes == INVALID_FILE_ATTRIBUTES) return CopyTree(copy, original, &ignored);
          bool back = true;
          if (LeftoverFs_IsFolder(attributes) && !LeftoverFs_IsLink(attributes))
            for (const std::string& name : LeftoverFs_Children(copy))
              back = mergeBack(LeftoverFs_Join(copy, name), LeftoverFs_Join(original, name)) && back;
          return back;
        };
    // Example: a source folder holding a and b, where only a was deleted, gets a back from the
    // copy and keeps b, and then the copy is removed. If a could not be copied back, the copy
    // stays.
    if (mergeBack(to, from)) LeftoverFs_DeleteTree(to);
    return false;
  }
  return true;
}

std::string LeftoverFs_LinkOnTheWay(const std::string& path, bool self) {
  // Example: for "C:\A\B\c.txt" the folders tested are "C:\A" and "C:\A\B", then the whole path
  // when self is set. The drive root itself is never tested.
  std::size_t start = 3;  // after "X:\"
  // For "\\srv\sh\A\f" testing starts after the share, so "\\srv\sh\A" is the first folder tested.
  // A UNC path without a share gives an empty result.
  if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    const std::size_t server = path.find('\\', 2);
    const std::size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
    if (share == std::string::npos) return std::string();
    start = share + 1;
  }
  for (std::size_t slash = path.find('\\', start); slash != std::string::npos;
       slash = path.find('\\', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (LeftoverFs_IsLink(LeftoverFs_Attributes(folder))) return folder;
  }
  if (self && LeftoverFs_IsLink(LeftoverFs_Attributes(path))) return path;
  return std::string();
}

// Recursion makes the parents first, so made lists folders outermost first. The test slash > 2
// stops before "X:", so for "C:\A" only "C:\A" itself is made.
bool LeftoverFs_CreateFolders(const std::string& path, std::vector<std::string>* made) {
  if (path.empty() || LeftoverFs_Exists(path)) return true;
  const std::size_t slash = path.rfind('\\');
  if (slash != std::string::npos && slash > 2 && !LeftoverFs_CreateFolders(path.substr(0, slash), made))
    return false;
  // A folder that another process made in the meantime counts as success but is not noted, so
  // LeftoverFs_RemoveMade never removes it.
  if (!CreateDirectoryA(path.c_str(), nullptr)) return GetLastError() == ERROR_ALREADY_EXISTS;
  made->push_back(path);
  return true;
}

void LeftoverFs_RemoveMade(std::vector<std::string>* made) {
  // Reverse order removes children before their parents. RemoveDirectoryA only removes empty
  // folders, so one that has gained content stays.
  for (auto it = made->rbegin(); it != made->rend(); ++it) RemoveDirectoryA(it->c_str());
  made->clear();
}

bool LeftoverFs_WriteWhole(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS overwrites a stale ".new" file, and a share mode of 0 keeps others out while it
  // is written. FlushFileBuffers puts the bytes on disk before the rename makes them the file.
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

bool LeftoverFs_ReadWhole(const std::string& path, std::string* bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // Files of 1 GiB (1 << 30 bytes) or more are refused, so the size fits the single DWORD read
  // below. An empty file reads as empty with no read call.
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

DWORD LeftoverFs_Seen(const std::string& path, DWORD reported) {
  // The bit is added only to a path that exists. The set is checked for emptiness first, so
  // ordinary runs skip folding every path.
  if (reported != INVALID_FILE_ATTRIBUTES && !reparsePointsForTests.empty() &&
      reparsePointsForTests.count(Folded(path)))
    reported |= FILE_ATTRIBUTE_REPARSE_POINT;
  return reported;
}

DWORD LeftoverFs_Attributes(const std::string& path) {
  return LeftoverFs_Seen(path, GetFileAttributesA(path.c_str()));
}

bool LeftoverFs_AttributesEx(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, data)) return false;
  data->dwFileAttributes = LeftoverFs_Seen(path, data->dwFileAttributes);
  return true;
}

bool LeftoverFs_IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

LeftoverFsListing::LeftoverFsListing(const std::string& folder) : folder_(folder) {
  // FindFirstFileA already fills found_ with the first entry, and first_ tells Next to use that
  // entry instead of calling FindNextFileA.
  find_ = FindFirstFileA(LeftoverFs_Join(folder, "*").c_str(), &found_);
  if (find_ == INVALID_HANDLE_VALUE) error_ = GetLastError();
}

LeftoverFsListing::~LeftoverFsListing() {
  if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
}

bool LeftoverFsListing::Next() {
  if (find_ == INVALID_HANDLE_VALUE) return false;
  for (;;) {
    if (!first_ && !FindNextFileA(find_, &found_)) {
      error_ = GetLastError();
      return false;
    }
    first_ = false;
    if (std::strcmp(found_.cFileName, ".") && std::strcmp(found_.cFileName, "..")) break;
  }
  // The attributes are reported through LeftoverFs_Seen with the entry's full path, so a listing
  // agrees with LeftoverFs_Attributes about links.
  found_.dwFileAttributes =
      LeftoverFs_Seen(LeftoverFs_Join(folder_, found_.cFileName), found_.dwFileAttributes);
  return true;
}

void LeftoverFs_MarkReparsePointsForTests(const std::vector<std::string>& paths) {
  // Replaces any earlier marks. An empty list leaves the set empty, and LeftoverFs_Seen then
  // reports what the system says.
  reparsePointsForTests.clear();
  for (const std::string& path : paths) reparsePointsForTests.insert(Folded(path));
}

void LeftoverFs_SetCrossVolumeForTests(bool crossVolume) { crossVolumeForTests = crossVolume; }
