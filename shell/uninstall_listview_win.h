// The uninstall list view: the main window's working area, one row per listed program carrying
// the item id as its row parameter, with its icon, a warning mark on suspicious entries and, in
// the details view, a Size column. Rows come and go with the items (uninstall_list_rows_win.cpp);
// this module builds the control, switches views, sorts, answers the control's notifications and
// gives the rest of the program the selected item.
#pragma once

#include <windows.h>
#include <commctrl.h>

// At 96 DPI 32 x 32 and 16 x 16, at other DPIs the sizes of shell/dpi_scale.h (48 and 24 at 144).
extern HIMAGELIST hLargeImgList;  // 0 generic program, 1 up triangle, 2 down triangle
extern HIMAGELIST hSmallImgList;  // same indices; programs' icons follow in both from 3
extern HIMAGELIST hStateImgList;  // state image 1: the warning triangle
extern int nLastSortColumn;
extern int bSortAscending;
extern char SizeString[64];  // the Size column's text, produced on request

constexpr int kImageGenericProgram = 0;
constexpr int kImageSortUp = 1;
constexpr int kImageSortDown = 2;

// Builds the control with image lists and its font at the window's DPI (nWindowDpi, shell/dpi_win.h).
HWND UninstallList_CreateWindow(HWND parent);
// After the window's DPI changed: the image lists and the font made anew at the DPI's sizes; every
// row's icon is extracted again at the new sizes as the row is next drawn (icons at the old sizes still
// on their way are dropped).
void UninstallList_SetDpi(int dpi);
// Deletes the list view's font once the list view is gone (the control never deletes a font it was
// given): the main window calls it at its last message, after its children went.
void UninstallList_DeleteFont();
int UninstallList_GetStyle();
void UninstallList_SetStyle(int style);
void UninstallList_ResizeColumns();
void UninstallList_OnNotify(NMHDR* notification);
void UninstallList_OnLVGetDispInfo(NMLVDISPINFOA* request);
int CALLBACK UninstallList_WindowSort(LPARAM itemId1, LPARAM itemId2, LPARAM column);
void UninstallList_OnLVColumnClick(NMLISTVIEW* notification);
void UninstallList_OnLVItemChanged(NMLISTVIEW* notification);
void UninstallList_ExecuteUninstall();
void UninstallList_RightClick(NMHDR* notification);
int UninstallList_GetWindowSel();
void UninstallList_SetWindowSel(int itemId);
