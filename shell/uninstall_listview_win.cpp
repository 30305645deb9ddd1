#include "shell/uninstall_listview_win.h"

#include "catalogue/text_rules.h"
#include "catalogue/uninstall_list_win.h"

HIMAGELIST hLargeImgList;
HIMAGELIST hSmallImgList;
HIMAGELIST hStateImgList;
int nLastSortColumn = 0;
int bSortAscending = 1;

int CALLBACK UninstallList_WindowSort(LPARAM itemId1, LPARAM itemId2, LPARAM column) {
  const UninstallItem* a = UninstallList_GetItem(static_cast<int>(itemId1));
  const UninstallItem* b = UninstallList_GetItem(static_cast<int>(itemId2));
  if (!a || !b) return 0;
  int r = 0;
  if (column == 0) {
    r = STR_CompareNoCaseA(a->tcsDisplayName, b->tcsDisplayName);
  } else if (column == 1) {
    // Ascending puts the largest program first.
    r = (b->nSize > a->nSize) - (b->nSize < a->nSize);
  } else {
    return 0;
  }
  return bSortAscending ? r : -r;
}
