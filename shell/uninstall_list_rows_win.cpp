// A row's icon is not extracted when the row is added: on a real machine nearly every program has an
// icon file of its own, and extracting thousands of them would hold up the first paint for longer than
// all the rest of loading. The list view asks for a row's image as it draws it (its image is a
// callback); the rows asked for are gathered, and once the messages of the moment are handled, those
// still in view go to the icon worker, nearest first (icon_order.h). Each answer comes back as a
// message to the icon loading's window, which adds the icon to the image lists and sets that row's image
// alone. Nothing the user does waits for an icon.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "catalogue/program_icons_win.h"
#include "catalogue/text_win.h"
#include "shell/app_globals_win.h"
#include "shell/icon_order.h"
#include "shell/icon_worker_win.h"
#include "shell/uninstall_list_rows_win.h"
#include "shell/uninstall_listview_win.h"

namespace {

constexpr UINT kPlanIcons = WM_APP + 40;      // the rows asked for go to the worker
constexpr UINT kIconsAnswered = WM_APP + 41;  // the worker has answers

// One extraction per icon location and refresh: entries of one product line or installer share their
// icon file, and extracting and adding the same icon again costs more than all the registry reads of
// the row. The cache is emptied when a refresh starts adding rows, so rows of a later refresh see the
// files as they are then.
struct CachedIcon {
  enum State { Pending, Extracted, Failed } state;
  int image;         // its index in the image lists, once extracted
  std::string file;  // the location without its index: the item's tcsIconPath
};
std::unordered_map<std::string, CachedIcon> iconCache;

// Item id -> its row's image, once the row's icon was looked up.
std::unordered_map<int, int> rowImages;
// Item id -> its row when it asked (a hint: rows move), asked since the last plan.
std::unordered_map<int, int> asked;
// Items whose location is with the worker, and who waits for which location.
std::unordered_set<int> waiting;
std::unordered_map<std::string, std::vector<int>> waiters;
// Counts the times the cache was emptied; answers to jobs handed out before are outdated.
unsigned loadEpoch = 0;
bool planPosted = false;
IconWorker worker;
// Where the worker's answers and the plans are posted (IconLoadingProc); null without a list view.
HWND iconLoadingWindow = nullptr;

// Rows are added in batches (a refresh loads every new subkey, then re-sorts). While a batch is open
// the list view does not redraw: in the icon views it would re-arrange every row after each insert,
// which makes loading thousands of programs quadratic. The re-sort at the end of the refresh closes
// the batch; a posted message closes it as well, should rows ever be added without a re-sort.
bool batchOpen = false;

int IconSizeOf(HIMAGELIST list) {
  int width = 0, height = 0;
  return ImageList_GetIconSize(list, &width, &height) ? width : 0;
}

IconSizes CurrentSizes() { return {IconSizeOf(hLargeImgList), IconSizeOf(hSmallImgList)}; }

// The same location read in the 64-bit view may be another file.
std::string KeyOf(const IconLocation& at) {
  return at.view == FileView::Native ? "native:" + at.location : at.location;
}

// Forgets every icon on its way and every location extracted: answers given before are outdated.
void ForgetLoading() {
  ++loadEpoch;
  iconCache.clear();
  asked.clear();
  waiting.clear();
  waiters.clear();
  worker.TakeQueued();
}

int RowOf(int itemId, int hint) {
  if (hint >= 0) {
    LVITEMA row = {};
    row.mask = LVIF_PARAM;
    row.iItem = hint;
    if (SendMessageA(hWndUninstallList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&row)) &&
        static_cast<int>(row.lParam) == itemId)
      return hint;
  }
  LVFINDINFOA find = {};
  find.flags = LVFI_PARAM;
  find.lParam = itemId;
  return static_cast<int>(SendMessageA(hWndUninstallList, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(&find)));
}

// The row's image, remembered and, with `show`, set: the list view redraws that row alone. A row not
// shown gets it when the list view next asks (finding a row costs a search of every row).
void SetRowImage(int itemId, int image, bool show = true) {
  rowImages[itemId] = image;
  if (!show || !hWndUninstallList || !IsWindow(hWndUninstallList)) return;
  const int at = RowOf(itemId, -1);
  if (at < 0) return;
  LVITEMA row = {};
  row.mask = LVIF_IMAGE;
  row.iItem = at;
  row.iImage = image;
  SendMessageA(hWndUninstallList, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&row));
}

// The item gets the image of an extracted location and learns the file its icon came from. A path
// already there stays: others may hold it, and the same location names the same file.
void GiveIcon(UninstallItem* item, const CachedIcon& icon, bool show = true) {
  if (!item->tcsIconPath) {
    item->tcsIconPath = static_cast<char*>(std::malloc(icon.file.size() + 1));
    if (item->tcsIconPath) std::memcpy(item->tcsIconPath, icon.file.c_str(), icon.file.size() + 1);
  }
  SetRowImage(item->nItemId, icon.image, show);
}

int AddImages(HICON large, HICON small) {
  const int image = ImageList_AddIcon(hLargeImgList, large);
  ImageList_AddIcon(hSmallImgList, small);
  return image < 0 ? kImageGenericProgram : image;
}

// Walks the item's icon locations as far as the cache knows them: an extracted one gives the row its
// image, a failed one passes to the next, one the worker has makes the item wait for it, and an unknown
// one becomes a job. Without any location the row keeps the generic image.
void Request(UninstallItem* item, std::vector<IconJob>* jobs) {
  const int id = item->nItemId;
  if (rowImages.count(id) || waiting.count(id)) return;
  for (IconSource from : kIconSources) {
    IconLocation at;
    if (!Uninstall_IconLocation(item->tcsKeyName, item->nSource, from, &at)) continue;
    std::string key = KeyOf(at);
    const auto known = iconCache.find(key);
    if (known != iconCache.end() && known->second.state == CachedIcon::Failed) continue;
    if (known != iconCache.end() && known->second.state == CachedIcon::Extracted) {
      GiveIcon(item, known->second);
      return;
    }
    waiting.insert(id);
    waiters[key].push_back(id);
    if (known == iconCache.end()) {
      iconCache[key] = {CachedIcon::Pending, kImageGenericProgram, {}};
      jobs->push_back({id, std::move(key), std::move(at), CurrentSizes(), loadEpoch});
    }
    return;
  }
  SetRowImage(id, kImageGenericProgram);
}

void StartJobs(std::vector<IconJob> jobs) {
  if (jobs.empty()) return;
  if (!iconLoadingWindow || !worker.Start(iconLoadingWindow, kIconsAnswered)) {
    // Without a thread the icons are extracted here, as the rows were drawn.
    for (const IconJob& job : jobs) {
      const std::vector<int> ids = std::move(waiters[job.key]);
      waiters.erase(job.key);
      iconCache.erase(job.key);
      for (int id : ids) waiting.erase(id);
      for (int id : ids)
        if (UninstallItem* item = UninstallList_GetItem(id)) UninstallList_RowImage(item);
    }
    return;
  }
  worker.Queue(std::move(jobs));
}

int FocusedItemId() {
  const int row = ListView_GetNextItem(hWndUninstallList, -1, LVNI_FOCUSED);
  if (row < 0) return -1;
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  return SendMessageA(hWndUninstallList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))
             ? static_cast<int>(item.lParam)
             : -1;
}

// The rows asked for since the last plan, and those whose jobs the worker has not started, go to the
// worker again, nearest first; rows out of view are left until they are drawn again.
void PlanIcons() {
  planPosted = false;
  if (!hWndUninstallList || !IsWindow(hWndUninstallList)) return;
  for (const IconJob& job : worker.TakeQueued()) {
    iconCache.erase(job.key);
    for (int id : waiters[job.key]) {
      waiting.erase(id);
      asked.emplace(id, -1);
    }
    waiters.erase(job.key);
  }
  RECT client = {};
  GetClientRect(hWndUninstallList, &client);
  std::vector<IconRowPlace> places;
  for (const auto& [id, hint] : asked) {
    if (!UninstallList_GetItem(id)) continue;
    const int row = RowOf(id, hint);
    if (row < 0) continue;
    RECT r = {};
    r.left = LVIR_BOUNDS;
    if (!SendMessageA(hWndUninstallList, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r))) continue;
    places.push_back({id, {r.left, r.top, r.right, r.bottom}});
  }
  asked.clear();
  std::vector<IconJob> jobs;
  for (int id : IconOrder_NearestFirst(places, {client.left, client.top, client.right, client.bottom},
                                       FocusedItemId()))
    if (UninstallItem* item = UninstallList_GetItem(id)) Request(item, &jobs);
  StartJobs(std::move(jobs));
}

void PostPlan() {
  if (planPosted || !iconLoadingWindow) return;
  planPosted = PostMessageA(iconLoadingWindow, kPlanIcons, 0, 0) != FALSE;
}

// The worker's answers: each extracted icon goes into the image lists once, and every row waiting for
// its location gets it; a location that gave none sends its rows on to their next location.
void TakeAnswers() {
  std::vector<IconResult> results = worker.TakeResults();
  const IconSizes now = CurrentSizes();
  std::vector<IconJob> jobs;
  for (IconResult& result : results) {
    const IconJob& job = result.job;
    if (IconOrder_Judge(true, job.sizes, now, job.epoch, loadEpoch) != IconAnswer::Use) continue;
    const auto cached = iconCache.find(job.key);
    if (cached == iconCache.end()) continue;
    if (cached->second.state == CachedIcon::Pending) {
      if (result.large && result.small) {
        cached->second = {CachedIcon::Extracted, AddImages(result.large, result.small), result.file};
      } else {
        cached->second.state = CachedIcon::Failed;
      }
    }
    const CachedIcon icon = cached->second;
    std::vector<int> ids = std::move(waiters[job.key]);
    waiters.erase(job.key);
    for (int id : ids) {
      waiting.erase(id);
      UninstallItem* item = UninstallList_GetItem(id);
      if (IconOrder_Judge(item != nullptr, job.sizes, now, job.epoch, loadEpoch) != IconAnswer::Use) continue;
      if (rowImages.count(id)) continue;
      if (icon.state == CachedIcon::Extracted)
        GiveIcon(item, icon);
      else
        Request(item, &jobs);
    }
  }
  IconWorker_Discard(&results);
  StartJobs(std::move(jobs));
}

// The row's image found now, on this thread, through the cache. Only a row that shows the generic
// image while it waits for its own is redrawn.
int ResolveNow(UninstallItem* item) {
  const bool show = waiting.count(item->nItemId) || asked.count(item->nItemId);
  for (IconSource from : kIconSources) {
    IconLocation at;
    if (!Uninstall_IconLocation(item->tcsKeyName, item->nSource, from, &at)) continue;
    const std::string key = KeyOf(at);
    auto known = iconCache.find(key);
    if (known == iconCache.end() || known->second.state == CachedIcon::Pending) {
      // The worker's answer for a location it has, coming later, finds it known and is dropped.
      IconResult result;
      const IconJob job = {item->nItemId, key, at, CurrentSizes(), loadEpoch};
      CachedIcon found = {CachedIcon::Failed, kImageGenericProgram, {}};
      if (IconWorker_Extract(job, &result))
        found = {CachedIcon::Extracted, AddImages(result.large, result.small), result.file};
      std::vector<IconResult> done(1, std::move(result));
      IconWorker_Discard(&done);
      known = iconCache.insert_or_assign(key, std::move(found)).first;
    }
    if (known->second.state == CachedIcon::Failed) continue;
    GiveIcon(item, known->second, show);
    return known->second.image;
  }
  SetRowImage(item->nItemId, kImageGenericProgram, show);
  return kImageGenericProgram;
}

void OpenBatch() {
  if (batchOpen) return;
  batchOpen = true;
  ForgetLoading();
  SendMessageA(hWndUninstallList, WM_SETREDRAW, FALSE, 0);
  PostMessageA(hWndUninstallList, WM_SETREDRAW, TRUE, 0);
}

void CloseBatch() {
  if (!batchOpen) return;
  batchOpen = false;
  SendMessageA(hWndUninstallList, WM_SETREDRAW, TRUE, 0);
}

// The icon loading's own window: a hidden child of the list view that takes the loading's two messages
// and goes with the list view, stopping the worker before the image lists go (a child is destroyed
// before its parent frees what it owns). A window of its own rather than a subclass of the list view:
// under Wine a subclass costs every message to the list view a round trip to the window server, which
// made loading thousands of rows several times slower.
LRESULT CALLBACK IconLoadingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kPlanIcons:
      PlanIcons();
      return 0;
    case kIconsAnswered:
      TakeAnswers();
      return 0;
    case WM_DESTROY:
      if (window == iconLoadingWindow) {
        worker.Stop();
        ForgetLoading();
        rowImages.clear();
        planPosted = false;
        batchOpen = false;
        iconLoadingWindow = nullptr;
      }
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND CreateIconLoadingWindow(HWND list) {
  static const char kClass[] = "ReverezavivIconLoading";
  WNDCLASSA windowClass = {};
  if (!GetClassInfoA(global_hInstance, kClass, &windowClass)) {
    windowClass.lpfnWndProc = IconLoadingProc;
    windowClass.hInstance = global_hInstance;
    windowClass.lpszClassName = kClass;
    if (!RegisterClassA(&windowClass)) return nullptr;
  }
  return CreateWindowExA(WS_EX_NOPARENTNOTIFY, kClass, "", WS_CHILD | WS_DISABLED, 0, 0, 0, 0, list, nullptr,
                         global_hInstance, nullptr);
}

}  // namespace

void UninstallList_FollowItems() {
  uninstallListRows = {UninstallList_AddRow, UninstallList_DeleteRow, UninstallList_ResortRows};
  if (!hWndUninstallList) return;
  if (iconLoadingWindow && IsWindow(iconLoadingWindow) && GetParent(iconLoadingWindow) == hWndUninstallList)
    return;
  iconLoadingWindow = CreateIconLoadingWindow(hWndUninstallList);
}

int UninstallList_RowImage(UninstallItem* item) {
  if (!hWndUninstallList) return kImageGenericProgram;
  const auto known = rowImages.find(item->nItemId);
  if (known != rowImages.end()) return known->second;
  return ResolveNow(item);
}

int UninstallList_RowImageSoon(UninstallItem* item, int row, bool* known) {
  const auto image = rowImages.find(item->nItemId);
  *known = image != rowImages.end();
  if (*known) return image->second;
  if (hWndUninstallList && !waiting.count(item->nItemId)) {
    asked[item->nItemId] = row;
    PostPlan();
  }
  return kImageGenericProgram;
}

bool UninstallList_IconsLoading() {
  return !asked.empty() || !waiting.empty() || planPosted || worker.Busy();
}

void UninstallList_ForgetRowImages() {
  rowImages.clear();
  ForgetLoading();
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
  asked.erase(itemId);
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
  // Rows are added at the top and the sort moves them, so in the icon views most rows stand away from
  // their places in the arrangement. Arranged while the batch is still open, they move without a
  // redraw; the list view would otherwise move them when redrawing is switched on again, invalidating
  // each row on its own, which costs more than the sort. The list and details views ignore this.
  if (batchOpen) ListView_Arrange(hWndUninstallList, LVA_DEFAULT);
  CloseBatch();
}

void UninstallList_DefaultSelection() {
  if (!hWndUninstallList) return;
  ListView_SetItemState(hWndUninstallList, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(hWndUninstallList, 0, FALSE);
}
