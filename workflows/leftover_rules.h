// What an uninstall left behind, decided over plain data. leftover_scan_win.cpp looks in the places
// below (the program's folder, the Start menu and desktops, a few registry keys, the data folders)
// and hands what it found here as LeftoverFacts; Leftover_Decide turns that into the list the user
// sees, each item with the evidence that ties it to the program and whether it starts checked.
//
// The one principle: an item starts checked only on strong evidence from the entry itself (the
// install location it recorded, a shortcut, App Paths entry or Run value pointing into it, its own
// key, the settings key below its publisher). Weak evidence (the folder of its uninstaller or icon
// when no location was recorded, a key or data folder that only bears its name) is offered unchecked
// at most. Whatever belongs to the system, to the user's own folders, to this program or to another
// registered program is never offered at all, however it is spelt: every place is compared by its
// canonical spelling (place_identity.h). What cannot be read makes the decision more careful, never
// less: another entry whose places cannot be read still keeps what bears its name from starting
// checked, and a Start menu folder that holds anything unread is not taken. A program that is still
// installed gets the same list with nothing checked.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/leftover_item.h"
#include "shell/launch_command.h"
#include "workflows/place_identity.h"
#include "workflows/trace_evidence.h"

// What an uninstall entry says about its program, captured before its uninstaller runs.
struct LeftoverProgram {
  std::string keyName;
  int source = 0;  // the uninstall key it is registered in (an UninstallSource)
  std::string displayName;
  std::string publisher;
  std::string installLocation;
  std::string uninstallString;
  std::string iconPath;
  bool unreadable = false;  // its key could not be read: only its key name is known
};

// Folders the decision needs to know, each as the machine names it (empty ones are ignored).
struct LeftoverPlaces {
  std::vector<std::string> windows;     // the Windows folder and the system's own (WindowsApps): never
                                        // they, nor anything in them or holding them
  std::vector<std::string> guarded;     // Program Files, Common Files, ProgramData, the application data
                                        // folders, the profiles, the known folders: never they nor anything
                                        // that holds one
  std::vector<std::string> userFiles;   // Downloads, Desktop, Documents, the libraries, the temporary
                                        // and cloud-sync folders: a folder inside one of them is listed,
                                        // never checked
  std::vector<std::string> shared;      // Common Files: shared components, whose folder is no weak
                                        // evidence (an uninstaller's or icon's folder in one is never
                                        // offered)
  std::vector<std::string> own;         // this program's folder and its backups: never in, at or above
  std::vector<std::string> dataRoots;   // roaming and local application data, ProgramData
  std::vector<std::string> startMenus;  // the Start menu folders (all users', current user's)
  std::vector<std::string> desktops;    // the desktop folders (all users', current user's)
};

struct LeftoverShortcut {
  std::string path;    // the .lnk file
  std::string target;  // what it points to; empty when it could not be resolved
  // False for something the walk could not read: path is then the folder that holds a name it cannot
  // spell (a character outside the code page, a trailing dot) or a folder it could not list.
  bool readable = true;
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
  // What the traces of the program's entry say its installer (or first run) created, with what each
  // is now. A folder or key the gathering found holding anything the traces do not name as created
  // and unchanged counts as changed. Gone items and Windows Installer's bookkeeping are never
  // offered; a value the install changed is offered as an old value to put back (never checked), and
  // only while it still holds the data the install gave it. What the traces say of a place prevails
  // over the other rules; a changed folder or key whose traced contents are offered is not offered
  // whole (they are, one by one).
  std::vector<TraceEvidence> traced;
  // The program's entry is still listed, its uninstaller exists and it is not suspicious: nothing
  // starts checked.
  bool stillInstalled = false;
  std::function<bool(const std::string& path)> folderExists;
  std::function<bool(const std::string& path)> fileExists;
  std::function<bool(int root, const std::string& keyPath)> keyExists;
  // The executable search (for "MsiExec.exe /X{...}"); may be empty.
  std::function<bool(const std::string& name, std::string* fullPath)> searchProgram;
  // Environment, long names and identities; without them places are compared by their text.
  PlaceSystem system;
};

// The uninstall key path below each root.
constexpr const char* kLeftoverAppPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr const char* kLeftoverRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kLeftoverDataWhy = "may hold your own files (settings, saves)";
constexpr const char* kLeftoverTracedWhy = "created by its installer";
constexpr const char* kLeftoverFirstRunWhy = "created by its first run";
constexpr const char* kLeftoverTracedChangedWhy = "changed since it was installed";
constexpr const char* kLeftoverOldValueWhy = "put back the value it had before the install";

// A path made comparable (Place_NormalPath).
std::string Leftover_NormalPath(std::string_view path);
// Whether path is folder or lies below it (both normal paths; compared by their case foldings).
bool Leftover_IsInside(std::string_view path, std::string_view folder);
bool Leftover_SamePath(std::string_view a, std::string_view b);
// "X:\" or "\\server\share".
bool Leftover_IsDriveRoot(std::string_view path);
// The folder of a normal path, empty for a drive root.
std::string Leftover_Parent(std::string_view path);
// Whether name can be one step of a path or key: not empty, no '\' '/' ':' or control bytes, not
// "." or "..", no blanks or dots at either end.
bool Leftover_IsPlainName(std::string_view name);

// The program a command line runs and what it hands it. The program is the one launching would
// start (FindLaunchTarget, shell/launch_command.h); when nothing of the line exists any more, it is
// what the line still names: the quoted part, else the words up to the first ending in ".exe", else
// the first word. Environment references are expanded first.
struct LeftoverCommand {
  std::string program;
  std::string arguments;
  bool found = false;  // the program exists, or the executable search found it
};
LeftoverCommand Leftover_CommandProgram(std::string_view command, const LeftoverFacts& facts);
// An icon location without its ",<index>".
std::string Leftover_IconFile(std::string_view iconPath);

// Whether an uninstaller's arguments name something else to remove: anything but plain switches
// ("/S", "--uninstall", "-l0x0409"), product codes ("/x {...}", "/X{...}"), numbers, and files or
// folders in the uninstaller's own folder (-f"C:\App\uninst.isu"), alone or as a switch's
// value ("/log=C:\App\u.log"). A word ("--remove-plugin foo", "/key=Foo", "productstoremove=Foo")
// or a path elsewhere names what the program should remove, and the program is then a host or a
// shared installer, not the one being removed. inOwnFolder says whether a path lies in that folder.
bool Leftover_ArgumentsNameOther(std::string_view arguments,
                                 const std::function<bool(const std::string& path)>& inOwnFolder);

// Whether a file-system item may be offered at all (the rules above; path as a value or link names
// it: it is made readable and canonical first).
bool Leftover_MayOffer(const std::string& path, const LeftoverFacts& facts);

// The whole list, in the order: folder, shortcuts, Start menu folders, registry, data folders; one
// item per place (nothing that lies inside another item).
std::vector<LeftoverItem> Leftover_Decide(const LeftoverFacts& facts);
