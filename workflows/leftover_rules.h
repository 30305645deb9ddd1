// What an uninstall left behind, decided over plain data. leftover_scan_win.cpp looks in the places
// below (the program's folder, the Start menu and desktops, a few registry keys, the data folders)
// and hands what it found here as LeftoverFacts; Leftover_Decide turns that into the list the user
// sees, each item with the evidence that ties it to the program and whether it starts checked.
//
// The one principle: an item needs evidence from the entry itself (a path it recorded, a shortcut
// pointing into its folder, a key named exactly after it that no other program could own). A name
// alone only ever yields an unchecked data folder. And whatever belongs to the system, to the user's
// own folders, to this program or to another registered program is never offered at all.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/leftover_item.h"

// What an uninstall entry says about its program, captured before its uninstaller runs.
struct LeftoverProgram {
  std::string keyName;
  int source = 0;  // the uninstall key it is registered in (a LeftoverRoot)
  std::string displayName;
  std::string publisher;
  std::string installLocation;
  std::string uninstallString;
  std::string iconPath;
};

// Folders the decision needs to know, each as the machine names it (empty ones are ignored).
struct LeftoverPlaces {
  std::vector<std::string> windows;     // the Windows folder: never it, nor anything in it
  std::vector<std::string> guarded;     // Program Files, Common Files, ProgramData, the application data
                                        // folders, the profiles, the known folders: never they nor anything
                                        // that holds one
  std::vector<std::string> userFiles;   // Downloads, Desktop, Documents: an install location in one of
                                        // them is listed, never checked
  std::vector<std::string> own;         // this program's folder and its backups: never in, at or above
  std::vector<std::string> dataRoots;   // roaming and local application data, ProgramData
  std::vector<std::string> startMenus;  // the Start menu folders (all users', current user's)
  std::vector<std::string> desktops;    // the desktop folders (all users', current user's)
};

struct LeftoverShortcut {
  std::string path;    // the .lnk file
  std::string target;  // what it points to; empty when it could not be resolved
};

struct LeftoverAppPath {  // an App Paths subkey and the program it names
  int root = 0;
  std::string keyPath;
  std::string command;
};

struct LeftoverRunValue {  // a value of a Run key and the command it starts
  int root = 0;
  std::string keyPath;
  std::string valueName;
  std::string command;
};

struct LeftoverFacts {
  LeftoverProgram program;
  std::vector<LeftoverProgram> others;  // every other registered entry
  LeftoverPlaces places;
  std::vector<int> roots;  // the registry roots this machine has
  bool entryKeyExists = false;
  // Every file found under the Start menus and the desktops (shortcuts resolved, other files with an
  // empty target). Reparse points are files here: nothing behind them is listed.
  std::vector<LeftoverShortcut> startMenuFiles;
  std::vector<LeftoverShortcut> desktopFiles;
  std::vector<LeftoverAppPath> appPaths;
  std::vector<LeftoverRunValue> runValues;
  std::function<bool(const std::string& path)> folderExists;
  std::function<bool(const std::string& path)> fileExists;
  std::function<bool(int root, const std::string& keyPath)> keyExists;
};

// The uninstall key path below each root.
constexpr const char* kLeftoverUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kLeftoverAppPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr const char* kLeftoverRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kLeftoverDataWhy = "may hold your own files (settings, saves)";

// A path made comparable: quotes and blanks around it gone, '/' as '\', doubled separators and a
// trailing one dropped (a drive root keeps its "X:\"). Empty for anything that is not an absolute
// path ("X:\..." or "\\server\share...") or that holds a "." or ".." step, so that no path can reach
// out of where it appears to be.
std::string Leftover_NormalPath(std::string_view path);
// Whether path is folder or lies below it (both normal paths; A-Z folded).
bool Leftover_IsInside(std::string_view path, std::string_view folder);
bool Leftover_SamePath(std::string_view a, std::string_view b);
// "X:\" or "\\server\share".
bool Leftover_IsDriveRoot(std::string_view path);
// The folder of a normal path, empty for a drive root.
std::string Leftover_Parent(std::string_view path);
// Whether name can be one step of a path or key: not empty, no '\' '/' ':' or control bytes, not
// "." or "..", no blanks or dots at either end.
bool Leftover_IsPlainName(std::string_view name);

// The program a command line runs: the quoted part, or else the longest run of words that names an
// existing file (tried with ".exe" too), or else the first word. Icon paths lose their ",<index>".
std::string Leftover_CommandProgram(std::string_view command,
                                    const std::function<bool(const std::string&)>& fileExists);
std::string Leftover_IconFile(std::string_view iconPath);

// The program's folder: its install location, or else the folder of its uninstaller or of its icon,
// the first that exists; empty when none does. *why gets the evidence.
std::string Leftover_ProgramFolder(const LeftoverProgram& program, const LeftoverFacts& facts,
                                   std::string* why);

// Whether a file-system item may be offered at all (the rules above, for a normal path).
bool Leftover_MayOffer(const std::string& path, const LeftoverFacts& facts);

// The whole list, in the order: folder, shortcuts, Start menu folders, registry, data folders.
std::vector<LeftoverItem> Leftover_Decide(const LeftoverFacts& facts);
