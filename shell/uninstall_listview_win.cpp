#include "shell/uninstall_listview_win.h"

#include <string>

#include "catalogue/arp_record.h"
#include "catalogue/icon_at_size_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"
#include "shell/dpi_win.h"
#include "shell/selection_win.h"
#include "shell/uninstall_list_rows_win.h"

HIMAGELIST hLargeImgList;
HIMAGELIST hSmallImgList;
HIMAGELIST hStateImgList;
int nLastSortColumn = 0;
int bSortAscending = 1;
char SizeString[64];

namespace {

constexpr int kImageListGrowth = 256;

// The list view's text font, the system's icon title font at the window's DPI. Always set, also at the
// system's DPI (where it is the font the control would choose itself), so there is one font to follow
// the DPI and one to delete.
HFONT listFont;
constexpr DWORD kListStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE | LVS_ICON;

// The View menu's three views and the style each sets; style 2 (small icons side by side) has no item
// and marks Large Icons, as any style that is neither of the other two does.
struct ViewItem {
  int command;
  int style;
};
constexpr ViewItem kViewItems[] = {
    {CMD_LARGE_ICONS, LVS_ICON}, {CMD_SMALL_ICONS, LVS_LIST}, {CMD_DETAILS_VIEW, LVS_REPORT}};

// Puts the radio mark on the item of the style, item by item: the three ids are not one run of
// numbers, and other menus' items lie between them.
void MarkViewItem(int style) {
  int marked = CMD_LARGE_ICONS;
  for (const ViewItem& item : kViewItems) {
    if (item.style == style) marked = item.command;
  }
  for (const ViewItem& item : kViewItems) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    if (!GetMenuItemInfoA(hMenuMain, item.command, FALSE, &info)) continue;
    info.fType |= MFT_RADIOCHECK;
    info.fState = item.command == marked ? (info.fState | MFS_CHECKED) : (info.fState & ~MFS_CHECKED);
    SetMenuItemInfoA(hMenuMain, item.command, FALSE, &info);
  }
}

// The program's own icon at the list's size: the image of that size, or the nearest larger one scaled
// down smoothly.
void AddResourceIcon(HIMAGELIST list, int iconId, int size) {
  HICON icon = IconAtSize_FromResource(global_hInstance, iconId, size);
  if (!icon) {
    icon = static_cast<HICON>(
        LoadImageA(global_hInstance, MAKEINTRESOURCEA(iconId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  }
  ImageList_AddIcon(list, icon);
  if (icon) DestroyIcon(icon);
}

// The three image lists at the DPI's icon sizes, each with its fixed images: 0 the generic program,
// 1 the up and 2 the down triangle (programs' icons follow in the large and small list from 3), and
// state image 1, the warning triangle.
void CreateImageLists(int dpi, HIMAGELIST* large, HIMAGELIST* small, HIMAGELIST* state) {
  const int largeSize = Dpi_LargeIconSize(dpi), smallSize = Dpi_SmallIconSize(dpi);
  // The programs' icons are appended one by one; growing by a few images at a time would copy the
  // whole list again and again (quadratic in the number of programs).
  *large = ImageList_Create(largeSize, largeSize, ILC_COLOR24 | ILC_MASK, 0, kImageListGrowth);
  *small = ImageList_Create(smallSize, smallSize, ILC_COLOR24 | ILC_MASK, 0, kImageListGrowth);
  *state = ImageList_Create(smallSize, smallSize, ILC_COLOR24 | ILC_MASK, 0, 0);
  for (int id : {IDI_GENERIC_PROGRAM, IDI_SORT_UP, IDI_SORT_DOWN}) {
    AddResourceIcon(*large, id, largeSize);
    AddResourceIcon(*small, id, smallSize);
  }
  // Index 0 of a state list is never shown.
  AddResourceIcon(*state, IDI_WARNING_SIGN, smallSize);
  AddResourceIcon(*state, IDI_WARNING_SIGN, smallSize);
}

void AttachImageLists() {
  ListView_SetImageList(hWndUninstallList, hLargeImgList, LVSIL_NORMAL);
  ListView_SetImageList(hWndUninstallList, hSmallImgList, LVSIL_SMALL);
  ListView_SetImageList(hWndUninstallList, hStateImgList, LVSIL_STATE);
  // The column headers draw their sort triangles from the small list.
  if (HWND header = ListView_GetHeader(hWndUninstallList))
    SendMessageA(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(hSmallImgList));
}

// Gives the list view the icon title font at the DPI; the font it held before is deleted only once the
// control holds the new one. The old font stays when no new one can be made.
void SetListFont(int dpi) {
  HFONT font = Dpi_IconTitleFont(dpi);
  if (!font) return;
  SendMessageA(hWndUninstallList, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (listFont) DeleteObject(listFont);
  listFont = font;
}

void InsertColumn(int index, const char* title, int width) {
  LVCOLUMNA column = {};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.pszText = const_cast<char*>(title);
  column.cx = width;
  column.iSubItem = index;
  SendMessageA(hWndUninstallList, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

// The sort triangle of a column header: an index into the small image list, or -1 for none.
void SetHeaderImage(int column, int image) {
  HWND header = ListView_GetHeader(hWndUninstallList);
  if (!header) return;
  HDITEMA item = {};
  item.mask = HDI_FORMAT;
  if (!SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item))) return;
  item.mask = HDI_FORMAT | HDI_IMAGE;
  if (image >= 0) {
    item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    item.iImage = image;
  } else {
    item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
    item.iImage = I_IMAGENONE;
  }
  SendMessageA(header, HDM_SETITEMA, column, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

HWND UninstallList_CreateWindow(HWND parent) {
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&classes);
  CreateImageLists(nWindowDpi, &hLargeImgList, &hSmallImgList, &hStateImgList);

  hWndUninstallList = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", kListStyle, 0, 0, 0, 0, parent,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_UNINSTALL_LIST)),
                                      global_hInstance, nullptr);
  if (!hWndUninstallList) return nullptr;
  UninstallList_FollowItems();

  AttachImageLists();
  SetListFont(nWindowDpi);

  InsertColumn(0, "Application", 200);
  InsertColumn(1, "Size", 100);
  UninstallList_SetStyle(0);
  return hWndUninstallList;
}

void UninstallList_SetDpi(int dpi) {
  if (!hWndUninstallList) return;
  SetListFont(dpi);
  HIMAGELIST large = nullptr, small = nullptr, state = nullptr;
  CreateImageLists(dpi, &large, &small, &state);
  if (!large || !small || !state) {
    for (HIMAGELIST list : {large, small, state})
      if (list) ImageList_Destroy(list);
    return;
  }
  HIMAGELIST old[] = {hLargeImgList, hSmallImgList, hStateImgList};
  hLargeImgList = large;
  hSmallImgList = small;
  hStateImgList = state;
  AttachImageLists();
  // The list view hands the lists it replaces back without destroying them.
  for (HIMAGELIST list : old)
    if (list) ImageList_Destroy(list);
  // The programs' icons come again, at the new sizes, as the rows are drawn.
  UninstallList_ForgetRowImages();
  InvalidateRect(hWndUninstallList, nullptr, TRUE);
}

void UninstallList_DeleteFont() {
  if (listFont) DeleteObject(listFont);
  listFont = nullptr;
}

int UninstallList_GetStyle() {
  if (!hWndUninstallList) return 0;
  return static_cast<int>(GetWindowLongA(hWndUninstallList, GWL_STYLE) & LVS_TYPEMASK);
}

void UninstallList_SetStyle(int style) {
  style &= LVS_TYPEMASK;  // a stored setting outside 0 to 3 means the view it selects
  if (hMenuMain) MarkViewItem(style);
  if (hWndUninstallList) {
    const LONG current = GetWindowLongA(hWndUninstallList, GWL_STYLE);
    if ((current & LVS_TYPEMASK) != style) {
      SetWindowLongA(hWndUninstallList, GWL_STYLE, (current & ~LVS_TYPEMASK) | style);
      InvalidateRect(hWndUninstallList, nullptr, TRUE);  // or rows of the old view stay on screen
    }
  }
  if (style != LVS_REPORT) {
    // The rows keep their order; the next click on a column starts from the name column.
    nLastSortColumn = 0;
    bSortAscending = 1;
  } else {
    UninstallList_ResizeColumns();
  }
}

void UninstallList_ResizeColumns() {
  if (!hWndUninstallList) return;
  RECT client;
  GetClientRect(hWndUninstallList, &client);
  const int w = client.right;
  const int name = static_cast<int>(w * 3.0 * 0.25);
  const int size = static_cast<int>(w * 0.25);
  SendMessageA(hWndUninstallList, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(static_cast<WORD>(name), 0));
  SendMessageA(hWndUninstallList, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(static_cast<WORD>(size), 0));
}

void UninstallList_OnNotify(NMHDR* notification) {
  switch (notification->code) {
    case LVN_ITEMCHANGED:
      UninstallList_OnLVItemChanged(reinterpret_cast<NMLISTVIEW*>(notification));
      break;
    case LVN_GETDISPINFOA:
      UninstallList_OnLVGetDispInfo(reinterpret_cast<NMLVDISPINFOA*>(notification));
      break;
    case LVN_COLUMNCLICK:
      UninstallList_OnLVColumnClick(reinterpret_cast<NMLISTVIEW*>(notification));
      break;
    case NM_RCLICK:
      UninstallList_RightClick(notification);
      break;
    case NM_DBLCLK:
    case NM_RETURN:
      UninstallList_ExecuteUninstall();
      break;
    default:
      break;
  }
}

void UninstallList_OnLVGetDispInfo(NMLVDISPINFOA* request) {
  LVITEMA& row = request->item;
  UninstallItem* item = UninstallList_GetItem(static_cast<int>(row.lParam));
  if (!item) return;
  if ((row.mask & LVIF_IMAGE) && row.iSubItem == 0) {
    bool known = false;
    row.iImage = UninstallList_RowImageSoon(item, row.iItem, &known);
    // A known image the control keeps and does not ask for again; until then it asks at each redraw.
    if (known) row.mask |= LVIF_DI_SETITEM;
  }
  if (!(row.mask & LVIF_TEXT) || !row.pszText || row.cchTextMax <= 0) return;
  if (row.iSubItem == 0) {
    STR_CopyBounded(row.pszText, static_cast<std::size_t>(row.cchTextMax), item->tcsDisplayName);
  } else if (row.iSubItem == 1) {
    STR_CopyBounded(SizeString, sizeof SizeString, FormatSizeText(item->nSize));
    STR_CopyBounded(row.pszText, static_cast<std::size_t>(row.cchTextMax), SizeString);
  }
}

int CALLBACK UninstallList_WindowSort(LPARAM itemId1, LPARAM itemId2, LPARAM column) {
  const UninstallItem* a = UninstallList_GetItem(static_cast<int>(itemId1));
  const UninstallItem* b = UninstallList_GetItem(static_cast<int>(itemId2));
  if (!a || !b) return 0;
  int r = 0;
  if (column == 0) {
    r = STR_CompareNoCaseA(a->tcsDisplayName, b->tcsDisplayName);
  } else if (column == 1) {
    // Ascending puts the largest program first. Sizes are 64-bit: compare, don't subtract.
    r = (b->nSize > a->nSize) - (b->nSize < a->nSize);
  } else {
    return 0;
  }
  return bSortAscending ? r : -r;
}

void UninstallList_OnLVColumnClick(NMLISTVIEW* notification) {
  const int column = notification->iSubItem;
  if (column != nLastSortColumn) {
    SetHeaderImage(nLastSortColumn, -1);
    bSortAscending = 1;
  } else {
    bSortAscending = !bSortAscending;
  }
  if (column == 0 || column == 1) ListView_SortItems(hWndUninstallList, UninstallList_WindowSort, column);
  SetHeaderImage(column, bSortAscending ? kImageSortDown : kImageSortUp);
  nLastSortColumn = column;
}

void UninstallList_OnLVItemChanged(NMLISTVIEW* notification) {
  if (notification->uChanged != LVIF_STATE) return;
  if ((notification->uOldState | notification->uNewState) & LVIS_SELECTED && pfnSelectionChanged)
    pfnSelectionChanged();
}

void UninstallList_ExecuteUninstall() {
  SendMessageA(hWndMain, WM_COMMAND, MAKEWPARAM(CMD_UNINSTALL_APPLICATION, 0), 0);
}

void UninstallList_RightClick(NMHDR* notification) {
  // Shown wherever the click was, on a row or not.
  POINT at = reinterpret_cast<NMITEMACTIVATE*>(notification)->ptAction;
  ClientToScreen(hWndUninstallList, &at);
  HMENU actions = GetSubMenu(hMenuMain, 1);
  if (!actions) return;
  TrackPopupMenu(actions, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, hWndMain, nullptr);
}

int UninstallList_GetWindowSel() {
  if (!hWndUninstallList) return -1;
  const int row = ListView_GetNextItem(hWndUninstallList, -1, LVNI_SELECTED);
  if (row < 0) return -1;
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageA(hWndUninstallList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return -1;
  return static_cast<int>(item.lParam);
}

void UninstallList_SetWindowSel(int itemId) {
  if (!hWndUninstallList) return;
  LVFINDINFOA find = {};
  find.flags = LVFI_PARAM;
  find.lParam = itemId;
  const int row = static_cast<int>(SendMessageA(hWndUninstallList, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(&find)));
  if (row < 0) return;
  ListView_SetItemState(hWndUninstallList, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(hWndUninstallList, row, FALSE);
}
