// Program icons: the entry's own "DisplayIcon" first, then the icon path of its Add/Remove Programs
// cache record (which exists for entries of the machine's key only). The list keeps the path the icon came
// from (without its index) in tcsIconPath.
#pragma once

#include <windows.h>

constexpr int kIconPathSize = 2048;
extern char IconPath[kIconPathSize];

// An icon or null. With an icon, *iconPathOut receives a malloc'ed copy of its file path.
HICON Uninstall_GetIcon(const char* keyName, char** iconPathOut, int source = 0);

// The search order of Uninstall_GetIcon with the extraction left to the caller: each source's
// location is put in IconPath and handed to `tryLocation`, which extracts (cutting IconPath to the
// file path) and says whether that gave an icon. False when no source did.
using IconLocationTry = bool (*)(void* context);
bool Uninstall_FindIcon(const char* keyName, IconLocationTry tryLocation, void* context, int source = 0);
// The entry's "DisplayIcon", read from the entry's own uninstall key (`source`, uninstall_source_win.h).
bool GetIcon_Method1(const char* keyName, int source = 0);
bool GetIcon_Method2(const char* keyName);
HICON MyExtractIcon();
