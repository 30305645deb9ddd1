// The rules of the list's icon loading that need no window: which rows' icons are extracted, in which
// order, and which answers of the icon worker still count. The list view side
// (uninstall_list_rows_win.cpp) hands in the rows' places and the facts of each answer.
#pragma once

#include <vector>

struct IconArea {
  int left, top, right, bottom;
};

// A row that waits for its icon, where the list view shows it now (client coordinates).
struct IconRowPlace {
  int itemId;
  IconArea place;
};

// The rows to extract icons for: those that show at least partly in `view`, nearest first. Nearest to
// the row `anchorItemId` (the focused row) when it is in view, else to the view's top left corner;
// distance is from the centre of one row to the centre of the other (or to the corner). Rows as near
// as each other go top to bottom, then left to right. Rows outside the view are left out.
std::vector<int> IconOrder_NearestFirst(const std::vector<IconRowPlace>& rows, const IconArea& view,
                                        int anchorItemId);

// The icon sizes of the list's image lists when a job was handed out, and now.
struct IconSizes {
  int large, small;
};

// What becomes of one answer of the worker for one row.
enum class IconAnswer {
  Use,          // the row gets the icon
  ItemGone,     // its item was removed (a refresh, delete from list): nobody is told
  SizeChanged,  // the image lists were made anew at other sizes since: the row asks again
  Outdated,     // a refresh started since: the icon file may have changed, the row asks again
};
// `itemListed`: the item id still names an item; `loadEpoch` counts the refreshes that forgot the icons
// extracted so far.
IconAnswer IconOrder_Judge(bool itemListed, IconSizes extractedAt, IconSizes now, unsigned jobEpoch,
                           unsigned loadEpoch);
