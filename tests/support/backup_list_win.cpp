/*
 * Reads and drives the list control IDC_BACKUP_LIST of a shown dialog: rows come from each item's
 * first column, and a selection sets both the selected and focused state bits.
 */
#include "tests/support/backup_list_win.h"

#include <windows.h>
#include <commctrl.h>

#include "resources/resource.h"

std::vector<std::string> BackupList_Rows(const DialogView& dialog) {
  HWND list = GetDlgItem(dialog.hwnd(), IDC_BACKUP_LIST);
  std::vector<std::string> rows;
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    // Text past 1023 characters is cut off, and a row whose text can't be read is pushed as an
    // empty string.
    char text[1024] = "";
    ListView_GetItemText(list, i, 0, text, sizeof text);
    rows.push_back(text);
  }
  return rows;
}

void BackupList_Select(const DialogView& dialog, int row) {
  ListView_SetItemState(GetDlgItem(dialog.hwnd(), IDC_BACKUP_LIST), row, LVIS_SELECTED | LVIS_FOCUSED,
                        LVIS_SELECTED | LVIS_FOCUSED);
}
