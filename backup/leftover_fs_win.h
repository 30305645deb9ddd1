// The file-system side of leftover sets (leftover_set_win.h): moving an item into a set and back, the
// link itself when it is one; deleting a tree without following links; finding a link on the way to
// a path; writing a file whole. Every link decision asks LeftoverFs_Attributes (leftover_set_win.h).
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
