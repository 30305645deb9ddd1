// The list view side of the uninstall list: a row per item, its icon and warning mark, the default
// selection. The list view follows the catalogue's list through its row hooks
// (UninstallList_FollowItems, set when the list view is created); everything here does nothing while
// the list view does not exist.
//
// Icons arrive after the rows. A row shows the generic program image until its icon is known; the
// icons of the rows in view are extracted by the icon worker (icon_worker_win.h), nearest the focused
// row first, and each row is redrawn as its icon comes back. Only this thread (the interface thread)
// touches the image lists, the icon caches and the items.
#pragma once

#include "catalogue/uninstall_list_win.h"

// Points the catalogue's row hooks at the functions below and lets the list view take the icon
// worker's answers.
void UninstallList_FollowItems();

void UninstallList_AddRow(UninstallItem* item);
// The row's image, its icon looked up and extracted now, on this thread, if it is not known yet; this
// also gives the item its tcsIconPath. For whoever needs an item's icon file at once (the entry
// editor; UninstallList_ResolveIcons: every item, for drag-and-uninstall). Items whose rows were never
// in view have no tcsIconPath until then.
int UninstallList_RowImage(UninstallItem* item);
void UninstallList_ResolveIcons();
// What the list view answers when it asks for row `row`'s image: the image when the icon is known
// (*known true), else the generic program image, the icon then asked of the worker.
int UninstallList_RowImageSoon(UninstallItem* item, int row, bool* known);
// Whether icons asked for are still on their way (to the worker, in its hands, or back).
bool UninstallList_IconsLoading();
// Every row asks for its image again (the image lists were made anew, at other sizes); the items keep
// their tcsIconPath. Answers of the worker for the old sizes are dropped.
void UninstallList_ForgetRowImages();
void UninstallList_DeleteRow(int itemId);
void UninstallList_ResortRows();
void UninstallList_DefaultSelection();
