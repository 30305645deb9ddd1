#include "backup/icon_picker_win.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>
#include <string>

#include "backup/icon_choice_win.h"
#include "catalogue/text_rules.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"

namespace {

constexpr int kIconSize = 32;

// The picker's working copy of the editor's choice.
char workPath[kEntryTextSize];
int workIndex;
FileView workView = FileView::Process;  // the view the edited entry's paths are meant for

HWND IconList(HWND dialog) { return GetDlgItem(dialog, IDC_PICK_ICON_LIST); }

}  // namespace

int PickIconDialog(HWND owner, FileView view) {
  workView = view;
  return DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_PICK_ICON), owner, PickIcon_DialogProc, 0) ==
                 IDOK
             ? 1
             : 0;
}

void PickIcon_OnInitDialog(HWND dialog) {
  STR_CopyBounded(workPath, sizeof workPath, PickIcon_IconPath);
  workIndex = PickIcon_IconIndex;
  SetDlgItemTextA(dialog, IDC_PICK_ICON_FILE, workPath);
  PickIcon_LoadFile(dialog);
  SetFocus(IconList(dialog));
}

int PickIcon_LoadFile(HWND dialog) {
  HWND list = IconList(dialog);
  ListView_DeleteAllItems(list);
  // A path the ANSI icon calls cannot take (MAX_PATH or more) shows no icons, as the catalogue does.
  if (!workPath[0]) return 0;
  const std::string reached = FileView_Path(workPath, workView);
  if (!EntryEditor_IconPathFits(reached.c_str())) return 0;
  const UINT count = static_cast<UINT>(
      reinterpret_cast<UINT_PTR>(entryExtractIcon(global_hInstance, reached.c_str(), static_cast<UINT>(-1))));
  if (count == 0) return 0;

  HIMAGELIST images = ImageList_Create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK, 0, 0);
  HIMAGELIST replaced = ListView_SetImageList(list, images, LVSIL_NORMAL);
  if (replaced) ImageList_Destroy(replaced);
  for (UINT i = 0; i < count; ++i) {
    HICON icon = entryExtractIcon(global_hInstance, reached.c_str(), i);
    const bool real = reinterpret_cast<UINT_PTR>(icon) > 1;
    const int image = real ? ImageList_AddIcon(images, icon) : -1;
    if (real) DestroyIcon(icon);
    char label[16];
    std::snprintf(label, sizeof label, "%u", i);
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = label;
    item.iImage = image;
    item.lParam = static_cast<LPARAM>(i);
    ListView_InsertItem(list, &item);
  }
  return 1;
}

void PickIcon_OnBrowseIcon(HWND dialog) {
  char file[kEntryTextSize];
  if (!EntryEditor_ChooseFile(dialog, "Open Icon", "All Icon Files\0*.ico;*.dll;*.exe\0", file)) return;
  // The Open dialog shows the machine as this process sees it; the entry may see it otherwise. A name
  // the box cannot hold whole is not taken: cut, it would name another file.
  const std::string named = FileView_Name(file, workView);
  STR_CopyBounded(workPath, sizeof workPath, named.size() < sizeof workPath ? named : std::string(file));
  workIndex = 0;
  SetDlgItemTextA(dialog, IDC_PICK_ICON_FILE, workPath);
  PickIcon_LoadFile(dialog);
}

void PickIcon_OnOk(HWND dialog) {
  HWND list = IconList(dialog);
  // An empty list or no selection: nothing to hand back, as with Cancel.
  const int selected = ListView_GetItemCount(list) > 0 ? ListView_GetNextItem(list, -1, LVNI_SELECTED) : -1;
  if (selected < 0) {
    EndDialog(dialog, IDCANCEL);
    return;
  }
  workIndex = selected;
  STR_CopyBounded(PickIcon_IconPath, sizeof PickIcon_IconPath, workPath);
  PickIcon_IconIndex = workIndex;
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK PickIcon_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      PickIcon_OnInitDialog(dialog);
      return FALSE;  // the focus is on the list
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, 0)) {
        case IDC_PICK_ICON_BROWSE:
          PickIcon_OnBrowseIcon(dialog);
          return TRUE;
        case IDOK:
          PickIcon_OnOk(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}
