// Program icons: the entry's own "DisplayIcon" first, then the icon path of its Add/Remove Programs
// cache record (which exists for entries of the machine's key only). The list keeps the path the icon
// came from (without its index) in tcsIconPath. An entry of the machine's 64-bit view has its icon file
// looked for in the 64-bit file system (native_view_win.h); the path kept is the one the entry names.
//
// The lookup and the extraction work on copies the caller owns (IconLocation, ExtractedIcon) and touch
// no global, so any thread may run them at any time: the list's icon worker
// (shell/icon_worker_win.h) does. IconPath and the functions that fill it are the old interface over
// them, for the interface thread only: one buffer, written and cut by each call.
#pragma once

#include <windows.h>

#include <string>

#include "catalogue/native_view.h"

constexpr int kIconPathSize = 2048;

// Where an entry names an icon: a file path, optionally followed by ",<index>" (icon_location.h), and
// the file system the path is meant for.
struct IconLocation {
  std::string location;
  FileView view = FileView::Process;
};

// The places an entry's icon may come from, tried in this order.
enum class IconSource {
  DisplayIcon,  // the entry's "DisplayIcon", read from its own uninstall key
  CacheRecord,  // the icon path of its cache record (machine entries only)
};
constexpr IconSource kIconSources[] = {IconSource::DisplayIcon, IconSource::CacheRecord};

// The location `from` names for the entry `keyName` of uninstall key `source` (uninstall_source_win.h).
// False when it names none (no value, no record, a text of kIconPathSize bytes or more, or a cache
// record for an entry of another key: another key's entry of the same name is another program).
// "DisplayIcon" is used as stored: a REG_EXPAND_SZ is not expanded.
bool Uninstall_IconLocation(const char* keyName, int source, IconSource from, IconLocation* out);

struct ExtractedIcon {
  HICON icon = nullptr;  // the caller destroys it
  std::string file;      // the location without its index, as the entry names it
  std::string reached;   // the file as this process reaches it in the location's view
  int index = 0;
};
// The icon a location names; false (and `out` without an icon) when it gives none: no such file, an
// index out of range or past the largest int, a path the ANSI file calls cannot take.
bool Uninstall_ExtractIcon(const IconLocation& at, ExtractedIcon* out);

// The old interface, interface thread only. IconPath holds the location last read; MyExtractIcon cuts
// it to the file path. IconPathView is the view IconPath is read in, set by Uninstall_GetIcon.
extern char IconPath[kIconPathSize];
extern FileView IconPathView;

// An icon or null. With an icon, *iconPathOut receives a malloc'ed copy of its file path.
HICON Uninstall_GetIcon(const char* keyName, char** iconPathOut, int source = 0);
// The entry's "DisplayIcon" into IconPath.
bool GetIcon_Method1(const char* keyName, int source = 0);
// The cache record's icon path into IconPath.
bool GetIcon_Method2(const char* keyName);
HICON MyExtractIcon();
