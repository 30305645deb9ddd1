/*
 * Holds the icon choice the editor and picker share, the replaceable extraction call and the
 * open-file helper they both browse with.
 */
#include "backup/icon_choice_win.h"

#include <commdlg.h>
#include <shellapi.h>

#include "catalogue/text_win.h"

HICON(WINAPI* entryExtractIcon)(HINSTANCE, LPCSTR, UINT) = ExtractIconA;
char PickIcon_IconPath[kEntryTextSize] = "";
int PickIcon_IconIndex = 0;

bool EntryEditor_ChooseFile(HWND owner, const char* title, const char* filter, char* path) {
  path[0] = '\0';
  OPENFILENAMEA open = {};
  open.lStructSize = sizeof open;
  open.hwndOwner = owner;
  open.lpstrFilter = filter;
  open.lpstrFile = path;
  open.nMaxFile = kEntryTextSize;
  open.lpstrTitle = title;
  return GetOpenFileNameA(&open) != FALSE;
}

// Counts UTF-16 units, not bytes; a null path never fits.
bool EntryEditor_IconPathFits(const char* path) { return path && Text_Wide(path).size() < MAX_PATH; }
