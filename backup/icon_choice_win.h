// What the entry editor and the icon picker share: the chosen icon file and index, and the open-file
// dialog both browse with. The editor fills the choice from the entry, the picker works on a copy
// and writes it back on OK; neither module calls the other's dialog code through this one.
#pragma once

#include <windows.h>

constexpr int kEntryTextSize = 2048;  // texts read from the editor's boxes, and the icon file path

extern char PickIcon_IconPath[kEntryTextSize];
extern int PickIcon_IconIndex;

// Whether the ANSI icon calls take path: fewer than MAX_PATH characters, counted in UTF-16 units as
// the limit counts them (a path of 160 Cyrillic letters is 160 units but 320 bytes). Longer paths
// get no icon from the editor and none in the picker.
bool EntryEditor_IconPathFits(const char* path);

// The icon extraction of the editor and the picker; tests replace it to see which paths reach it.
extern HICON(WINAPI* entryExtractIcon)(HINSTANCE instance, LPCSTR file, UINT index);

// The platform's open-file dialog as the editor and the picker use it: one filter, no flags, a
// kEntryTextSize-byte file name starting empty. True, with the chosen path in `path`, on OK.
bool EntryEditor_ChooseFile(HWND owner, const char* title, const char* filter, char* path);
