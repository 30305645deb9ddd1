// The file-system side of leftover sets (leftover_set_win.h): moving an item into a set and back, the
// link itself when it is one; deleting a tree without following links; finding a link on the way to
// a path; writing a file whole. It is also where the leftover code, the sets and the search for
// leftovers (workflows/leftover_scan_win.cpp) alike, reads attributes and lists folders: every link
// decision asks these calls, never the system directly.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

std::string LeftoverFs_Join(const std::string& folder, const std::string& name);
bool LeftoverFs_Exists(const std::string& path);
bool LeftoverFs_IsFolder(DWORD attributes);
// Attributes SetFileAttributes takes: the folder and link bits are the item's nature, not settable.
DWORD LeftoverFs_Settable(DWORD attributes);
// The names inside a folder, without "." and "..".
std::vector<std::string> LeftoverFs_Children(const std::string& folder);

// Deletes a tree. A link goes as the link itself; nothing behind it is touched. What stays keeps its
// attributes: a read-only item that could not be deleted is read-only again.
bool LeftoverFs_DeleteTree(const std::string& path);
bool LeftoverFs_SetTimes(const std::string& path, const FILETIME* creation, const FILETIME* lastWrite);
// Moves a file-system item, the link itself when it is one: a rename, or else copy, compare, then
// delete. A source that cannot be deleted whole after a copy keeps what it still had, as it was.
bool LeftoverFs_Move(const std::string& from, const std::string& to, std::string* why);

// The first folder on the way to path that is a link: each folder below its drive root or share, and
// path itself with `self`. Empty when there is none.
std::string LeftoverFs_LinkOnTheWay(const std::string& path, bool self);
// Makes the missing folders of path, noting each it made; LeftoverFs_RemoveMade takes them away again.
bool LeftoverFs_CreateFolders(const std::string& path, std::vector<std::string>* made);
void LeftoverFs_RemoveMade(std::vector<std::string>* made);

// A file written whole under a temporary name and then put in place in one step.
bool LeftoverFs_WriteWhole(const std::string& path, const std::string& bytes);
bool LeftoverFs_ReadWhole(const std::string& path, std::string* bytes);

// Attributes and listings as the leftover code sees them ------------------------------------------

// GetFileAttributesA: INVALID_FILE_ATTRIBUTES when path does not exist.
DWORD LeftoverFs_Attributes(const std::string& path);
// GetFileAttributesExA.
bool LeftoverFs_AttributesEx(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA* data);
bool LeftoverFs_IsLink(DWORD attributes);

// One folder's entries (FindFirstFileA and FindNextFileA on folder\*), without "." and "..".
class LeftoverFsListing {
 public:
  explicit LeftoverFsListing(const std::string& folder);
  ~LeftoverFsListing();
  LeftoverFsListing(const LeftoverFsListing&) = delete;
  LeftoverFsListing& operator=(const LeftoverFsListing&) = delete;

  // Whether the folder could be listed at all; error() says why not.
  bool opened() const { return find_ != INVALID_HANDLE_VALUE; }
  // Steps to the next entry. False at the end: error() is then ERROR_NO_MORE_FILES when every entry
  // was read.
  bool Next();
  const WIN32_FIND_DATAA& found() const { return found_; }
  DWORD error() const { return error_; }

 private:
  std::string folder_;
  HANDLE find_;
  WIN32_FIND_DATAA found_;
  bool first_ = true;
  DWORD error_ = ERROR_SUCCESS;
};

// What the calls above take as path's attributes when the system reported `reported` for it: for a
// listing of the leftover code made through other calls (the wide ones).
DWORD LeftoverFs_Seen(const std::string& path, DWORD reported);

// Tests only: from now on every call above reports the given paths as reparse points (adding
// FILE_ATTRIBUTE_REPARSE_POINT to what the system says), standing in for the junctions and symbolic
// links Wine 8 cannot make. An empty list ends it.
void LeftoverFs_MarkReparsePointsForTests(const std::vector<std::string>& paths);
// Tests only: every move behaves as one between two volumes.
void LeftoverFs_SetCrossVolumeForTests(bool crossVolume);
