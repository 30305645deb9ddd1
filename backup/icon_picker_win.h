// The icon picker: every icon of one file as a grid, another file chosen with "Browse...". It works
// on a copy of the editor's chosen file and index (PickIcon_IconPath, PickIcon_IconIndex) and
// writes its choice back only when it ends with OK. Paths are in the terms of the entry being edited
// (its FileView): the icons shown are the ones that entry will show, and a file chosen with "Browse..."
// is named as that entry reaches it.
#pragma once

#include <windows.h>

#include "catalogue/native_view_win.h"

// True exactly when the dialog ended with OK; the choice is then in PickIcon_IconPath and
// PickIcon_IconIndex.
int PickIconDialog(HWND owner, FileView view = FileView::Process);

INT_PTR CALLBACK PickIcon_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void PickIcon_OnInitDialog(HWND dialog);
void PickIcon_OnBrowseIcon(HWND dialog);
void PickIcon_OnOk(HWND dialog);
// Fills the list with the working file's icons; false (and an empty list) when it has none.
int PickIcon_LoadFile(HWND dialog);
