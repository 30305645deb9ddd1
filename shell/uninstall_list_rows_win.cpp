// A row's icon is extracted when the list view first asks for it (its image is a callback), not when the
// row is added: on a real machine nearly every program has an icon file of its own, and extracting
// thousands of them would hold up the first paint for longer than all the rest of loading. Only the
// rows that get drawn cost an extraction; the list view keeps the answer, so each row asks once.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "catalogue/icon_at_size_win.h"
#include "catalogue/icon_location.h"
#include "catalogue/program_icons_win.h"
#include "catalogue/text_win.h"
#include "shell/app_globals_win.h"
#include "shell/uninstall_list_rows_win.h"
#include "shell/uninstall_listview_win.h"

namespace {

// One extraction per icon location and refresh: entries of one product line or installer share their
// icon file, and extracting and adding the same icon again costs more than all the registry reads of
// the row. The cache is emptied when a refresh starts adding rows, so rows of a later refresh see the
// files as they are then.
struct CachedIcon {
  bool extracted;    // whether the location gave an icon
  int image;         // its index in the image lists
  std::string file;  // the location without its index: the item's tcsIconPath
};
std::unordered_map<std::string, CachedIcon> iconCache;

int IconSizeOf(HIMAGELIST list) {
  int width = 0, height = 0;
  return ImageList_GetIconSize(list, &width, &height) ? width : 0;
}

// The icon at an image list's size: the image the file holds for it (or the nearest larger one,
// scaled down); else the extracted icon, scaled smoothly.
HICON IconForList(HIMAGELIST list, const char* file, int index, HICON extracted) {
  const int size = IconSizeOf(list);
  if (HICON icon = IconAtSize_FromFile(file, index, size)) return icon;
  return IconAtSize_Scale(extracted, size);
}

void AddIcon(HIMAGELIST list, HICON sized, HICON extracted, int* image) {
  const int at = ImageList_AddIcon(list, sized ? sized : extracted);
  if (image) *image = at;
  if (sized) DestroyIcon(sized);
}

const CachedIcon& IconAt(const std::string& location) {
  const auto known = iconCache.find(location);
  if (known != iconCache.end()) return known->second;
  CachedIcon entry = {false, kImageGenericProgram, {}};
  // The index as the location gives it; MyExtractIcon cuts it off and leaves IconPath the file.
  std::string indexed = location;
  const int index = SplitIconLocation(&indexed[0]);
  if (HICON icon = MyExtractIcon()) {  // cuts IconPath down to the file path
    entry.extracted = true;
    AddIcon(hLargeImgList, IconForList(hLargeImgList, IconPath, index, icon), icon, &entry.image);
    AddIcon(hSmallImgList, IconForList(hSmallImgList, IconPath, index, icon), icon, nullptr);
    DestroyIcon(icon);
    if (entry.image < 0) entry.image = kImageGenericProgram;
    entry.file = IconPath;
  }
  return iconCache.emplace(location, std::move(entry)).first->second;
}

// Rows are added in batches (a refresh loads every new subkey, then re-sorts). While a batch is open
// the list view does not redraw: in the icon views it would re-arrange every row after each insert,
// which makes loading thousands of programs quadratic. The re-sort at the end of the refresh closes
// the batch; a posted message closes it as well, should rows ever be added without a re-sort.
bool batchOpen = false;

// Item id -> its row's image, once the row's icon was looked up.
std::unordered_map<int, int> rowImages;

void OpenBatch() {
  if (batchOpen) return;
  batchOpen = true;
  iconCache.clear();
  SendMessageA(hWndUninstallList, WM_SETREDRAW, FALSE, 0);
  PostMessageA(hWndUninstallList, WM_SETREDRAW, TRUE, 0);
}

void CloseBatch() {
  if (!batchOpen) return;
  batchOpen = false;
  SendMessageA(hWndUninstallList, WM_SETREDRAW, TRUE, 0);
}

// The row's image, found as Uninstall_GetIcon finds it but through the cache; with an icon, the item
// learns the file it came from.
int RowImage(UninstallItem* item) {
  const CachedIcon* found = nullptr;
  const auto tryCached = [](void* result) {
    // The same location read in the 64-bit view may be another file.
    const CachedIcon& icon =
        IconAt(IconPathView == FileView::Native ? "native:" + std::string(IconPath) : std::string(IconPath));
    *static_cast<const CachedIcon**>(result) = &icon;
    return icon.extracted;
  };
  if (!Uninstall_FindIcon(item->tcsKeyName, tryCached, &found, item->nSource)) return kImageGenericProgram;
  // Asked again after the image lists were made anew (another DPI): the path found then is replaced.
  std::free(item->tcsIconPath);
  item->tcsIconPath = static_cast<char*>(std::malloc(found->file.size() + 1));
  if (item->tcsIconPath) std::memcpy(item->tcsIconPath, found->file.c_str(), found->file.size() + 1);
  return found->image;
}

}  // namespace

void UninstallList_FollowItems() {
  uninstallListRows = {UninstallList_AddRow, UninstallList_DeleteRow, UninstallList_ResortRows};
}

int UninstallList_RowImage(UninstallItem* item) {
  if (!hWndUninstallList) return kImageGenericProgram;
  const auto known = rowImages.find(item->nItemId);
  if (known != rowImages.end()) return known->second;
  const int image = RowImage(item);
  rowImages.emplace(item->nItemId, image);
  return image;
}

void UninstallList_ForgetRowImages() {
  rowImages.clear();
  iconCache.clear();
  if (!hWndUninstallList) return;
  const int rows = ListView_GetItemCount(hWndUninstallList);
  for (int row = 0; row < rows; ++row) {
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = I_IMAGECALLBACK;
    SendMessageA(hWndUninstallList, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

void UninstallList_ResolveIcons() {
  for (int i = 0; i < nNumApps; ++i) UninstallList_RowImage(UninstallItems[i]);
}

void UninstallList_AddRow(UninstallItem* item) {
  if (!hWndUninstallList) return;
  OpenBatch();
  // The name goes in through the wide message, converted here: Wine's list view sizes its own
  // conversion of an 8-bit text wrongly for bytes that are no UTF-8 (each becomes U+FFFD) and writes
  // past its buffer, and a registry holds whatever bytes an installer wrote.
  std::wstring name = Text_Wide(item->tcsDisplayName);
  LVITEMW row = {};
  row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  row.iItem = 0;
  row.pszText = &name[0];
  row.iImage = I_IMAGECALLBACK;
  row.lParam = item->nItemId;
  row.stateMask = LVIS_STATEIMAGEMASK;
  row.state = INDEXTOSTATEIMAGEMASK(item->bSuspicious ? 1 : 0);
  const int at =
      static_cast<int>(SendMessageW(hWndUninstallList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
  if (at < 0) return;
  LVITEMA size = {};
  size.iSubItem = 1;
  size.pszText = LPSTR_TEXTCALLBACKA;  // drawn from nSize on request
  SendMessageA(hWndUninstallList, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&size));
}

void UninstallList_DeleteRow(int itemId) {
  rowImages.erase(itemId);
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
  CloseBatch();
}

void UninstallList_DefaultSelection() {
  if (!hWndUninstallList) return;
  ListView_SetItemState(hWndUninstallList, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(hWndUninstallList, 0, FALSE);
}
