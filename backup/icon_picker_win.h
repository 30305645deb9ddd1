// The icon picker: every icon of one file as a grid, another file chosen with "Browse...". It works
// on a copy of the editor's chosen file and index (PickIcon_IconPath, PickIcon_IconIndex) and
// writes its choice back only when it ends with OK.
#pragma once

#include <windows.h>

// True exactly when the dialog ended with OK; the choice is then in PickIcon_IconPath and
// PickIcon_IconIndex.
int PickIconDialog(HWND owner);

INT_PTR CALLBACK PickIcon_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void PickIcon_OnInitDialog(HWND dialog);
void PickIcon_OnBrowseIcon(HWND dialog);
void PickIcon_OnOk(HWND dialog);
// Fills the list with the working file's icons; false (and an empty list) when it has none.
int PickIcon_LoadFile(HWND dialog);
