// The uninstall list view: one row per listed program, carrying the item id as its row parameter.
#pragma once

#include <windows.h>
#include <commctrl.h>

extern HIMAGELIST hLargeImgList;  // 32 x 32; 0 generic program, 1 up triangle, 2 down triangle
extern HIMAGELIST hSmallImgList;  // 16 x 16, same indices
extern HIMAGELIST hStateImgList;  // state image 1: the warning triangle
extern int nLastSortColumn;
extern int bSortAscending;

int CALLBACK UninstallList_WindowSort(LPARAM itemId1, LPARAM itemId2, LPARAM column);
