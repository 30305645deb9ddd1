// The list view side of the uninstall list: a row per item, its icon and warning mark, the default
// selection. The list view follows the catalogue's list through its row hooks
// (UninstallList_FollowItems, set when the list view is created); everything here does nothing while
// the list view does not exist.
#pragma once

#include "catalogue/uninstall_list_win.h"

// Points the catalogue's row hooks at the functions below.
void UninstallList_FollowItems();

void UninstallList_AddRow(UninstallItem* item);
// The row's image index, its icon looked up and extracted the first time it is asked for; this also
// gives the item its tcsIconPath. Rows ask when they are first drawn. Whoever reads tcsIconPath of
// items that may not have been drawn yet resolves them first (UninstallList_ResolveIcons: every item).
int UninstallList_RowImage(UninstallItem* item);
void UninstallList_ResolveIcons();
// Every row asks for its image again (the image lists were made anew, at other sizes); the items keep
// their tcsIconPath.
void UninstallList_ForgetRowImages();
void UninstallList_DeleteRow(int itemId);
void UninstallList_ResortRows();
void UninstallList_DefaultSelection();
