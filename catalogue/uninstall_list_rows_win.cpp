// The list view side of the uninstall list: a row per item, its icon and warning mark, the default
// selection. Everything here does nothing while the list view does not exist.
#include <windows.h>
#include <commctrl.h>

#include "catalogue/program_icons_win.h"
#include "catalogue/uninstall_list_win.h"
#include "shell/main_window_win.h"
#include "shell/uninstall_listview_win.h"

void UninstallList_AddRow(UninstallItem* item) {
  if (!hWndUninstallList) return;
  int image = 0;  // the generic program icon
  if (HICON icon = Uninstall_GetIcon(item->tcsKeyName, &item->tcsIconPath)) {
    image = ImageList_AddIcon(hLargeImgList, icon);
    ImageList_AddIcon(hSmallImgList, icon);
    DestroyIcon(icon);
    if (image < 0) image = 0;
  }
  LVITEMA row = {};
  row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  row.iItem = 0;
  row.pszText = item->tcsDisplayName;
  row.iImage = image;
  row.lParam = item->nItemId;
  row.stateMask = LVIS_STATEIMAGEMASK;
  row.state = INDEXTOSTATEIMAGEMASK(item->bSuspicious ? 1 : 0);
  const int at =
      static_cast<int>(SendMessageA(hWndUninstallList, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)));
  if (at < 0) return;
  LVITEMA size = {};
  size.iSubItem = 1;
  size.pszText = LPSTR_TEXTCALLBACKA;  // drawn from nSize on request
  SendMessageA(hWndUninstallList, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&size));
}

void UninstallList_DeleteRow(int itemId) {
  if (!hWndUninstallList || !IsWindow(hWndUninstallList)) return;
  LVFINDINFOA find = {};
  find.flags = LVFI_PARAM;
  find.lParam = itemId;
  const int at = static_cast<int>(SendMessageA(hWndUninstallList, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(&find)));
  if (at >= 0) ListView_DeleteItem(hWndUninstallList, at);
}

void UninstallList_ResortRows() {
  if (!hWndUninstallList) return;
  ListView_SortItems(hWndUninstallList, UninstallList_WindowSort, nLastSortColumn);
}

void UninstallList_DefaultSelection() {
  if (!hWndUninstallList) return;
  ListView_SetItemState(hWndUninstallList, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(hWndUninstallList, 0, FALSE);
}
