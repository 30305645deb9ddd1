/*
 * Builds the search page's five controls, lays them out and runs searches over the sorted program
 * list. The edit box is subclassed so that Enter, like the Search button, reaches SearchPage_Go.
 * SearchPage_Go lower-cases the text into SearchText, fills the results list box with every match
 * and its item id, and selects the first match in the list view. Choosing a result later reads
 * that id back in SearchPage_HighlightItem. The control handles are globals shared with the font
 * and layout code, and they are nulled when the page is destroyed.
 */
#include "taskpane/search_page_win.h"

#include <windowsx.h>

#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_list_win.h"
#include "shell/app_globals_win.h"
#include "shell/dpi_win.h"
#include "shell/uninstall_listview_win.h"
#include "taskpane/search_match.h"
#include "taskpane/taskpane_geometry.h"
#include "taskpane/taskpane_win.h"

HWND hWndSearchCaption;
HWND hWndSearchText;
HWND hWndSearchSuspiciousCheck;
HWND hWndSearchButton;
HWND hWndSearchResults;
char SearchText[kSearchTextSize];
WNDPROC OriginalSearchWndProc;

namespace {

constexpr const char* kPageClass = "SearchPage";

// Makes a visible child at zero size, to be placed by SearchPage_OnSize, and gives it the pane's
// shared font without redrawing. The id is what WM_COMMAND reports, and it is 0 for controls the
// page never acts on.
HWND CreateControl(HWND page, DWORD exStyle, const char* className, const char* text, DWORD style, int id) {
  HWND control =
      CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, page,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), global_hInstance, nullptr);
  if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(fntTaskPaneDefault), FALSE);
  return control;
}

void Place(HWND control, const PaneRect& r) {
  SetWindowPos(control, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
}

// Focus goes to the list view, where the selection was just made; nothing happens while the list
// view does not exist.
void FocusList() {
  if (hWndUninstallList) SetFocus(hWndUninstallList);
}

// Owned by the edit box, so the modal message box stands over the page that asked.
void Inform(const char* text, const char* caption) {
  MessageBoxA(hWndSearchText, text, caption, MB_ICONINFORMATION | MB_OK);
}

// Returns TRUE whether or not each control was made. The edit box's limit matches kSearchTextLimit
// so SearchText can hold all that is typed; the old window procedure is kept for
// SearchKeywordWndProc to pass messages on to.
BOOL SearchPage_OnCreate(HWND window, LPCREATESTRUCTA) {
  hWndSearchCaption = CreateControl(window, 0, "STATIC", "All or part of the application name:", 0, 0);
  hWndSearchText = CreateControl(window, WS_EX_CLIENTEDGE, "EDIT", "", ES_AUTOHSCROLL, 0);
  hWndSearchSuspiciousCheck = CreateControl(window, 0, "BUTTON", "Only suspicious", BS_AUTOCHECKBOX, 0);
  hWndSearchButton = CreateControl(window, 0, "BUTTON", "Search", BS_PUSHBUTTON, IDC_SEARCH_BUTTON);
  hWndSearchResults = CreateControl(window, WS_EX_CLIENTEDGE, "LISTBOX", "",
                                    WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, IDC_SEARCH_RESULTS);
  if (hWndSearchText) {
    SendMessageA(hWndSearchText, EM_LIMITTEXT, kSearchTextLimit, 0);
    OriginalSearchWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hWndSearchText, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SearchKeywordWndProc)));
  }
  return TRUE;
}

// Nulls every handle so that SearchPage_OnSize and SearchPage_SetFont skip controls that went with
// the page.
void SearchPage_OnDestroy(HWND) {
  hWndSearchCaption = hWndSearchText = hWndSearchSuspiciousCheck = hWndSearchButton = hWndSearchResults =
      nullptr;
}

void SearchPage_OnSize(HWND, UINT, int width, int height) {
  if (!hWndSearchText) return;
  // The first pass gives 0 for the edit box's client height, because only the check box and
  // results use it; the label, edit box and button come out right either way.
  SearchPageLayout layout = SearchPage_ComputeLayout(width, height, 0, nWindowDpi);
  Place(hWndSearchCaption, layout.label);
  Place(hWndSearchText, layout.edit);
  Place(hWndSearchButton, layout.button);
  // The rows below the edit box follow its client height, which depends on its border.
  RECT edit;
  GetClientRect(hWndSearchText, &edit);
  layout = SearchPage_ComputeLayout(width, height, edit.bottom - edit.top, nWindowDpi);
  Place(hWndSearchSuspiciousCheck, layout.check);
  Place(hWndSearchResults, layout.results);
}

// Only the button's clicks and the results list's selection changes and double-clicks act; other
// notifications are ignored here.
void SearchPage_OnCommand(HWND, int id, HWND, UINT code) {
  if (id == IDC_SEARCH_BUTTON) {
    SearchPage_Go();
  } else if (id == IDC_SEARCH_RESULTS && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
    SearchPage_HighlightItem();
  }
}

}  // namespace

// Redraws each control in the new font. The caller deletes the old font only after this, so no
// control keeps a deleted one.
void SearchPage_SetFont(HFONT font) {
  for (HWND control :
       {hWndSearchCaption, hWndSearchText, hWndSearchSuspiciousCheck, hWndSearchButton, hWndSearchResults}) {
    if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

HWND TaskPane_CreateSearchPage(HWND pane) {
  return TaskPane_CreatePageWindow(pane, kPageClass, SearchPageWndProc);
}

LRESULT CALLBACK SearchPageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    HANDLE_MSG(window, WM_CREATE, SearchPage_OnCreate);
    HANDLE_MSG(window, WM_SIZE, SearchPage_OnSize);
    HANDLE_MSG(window, WM_COMMAND, SearchPage_OnCommand);
    case WM_DESTROY:
      SearchPage_OnDestroy(window);
      break;
  }
  return TaskPane_DefaultPageProc(window, message, wParam, lParam);
}

// Enter starts a search and is then still passed on to the edit box's own procedure, as is every
// other message.
LRESULT CALLBACK SearchKeywordWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_RETURN) SearchPage_Go();
  return CallWindowProcA(OriginalSearchWndProc, window, message, wParam, lParam);
}

void SearchPage_Go() {
  // Emptied first so that a failed read leaves no stale text behind.
  SearchText[0] = '\0';
  GetWindowTextA(hWndSearchText, SearchText, kSearchTextSize);
  STR_FoldLowerA(SearchText);
  // Empty or blank text warns and returns before the results are cleared, so the previous results
  // stay.
  if (!STR_HasVisibleCharsA(SearchText)) {
    Inform("Please specify an application name to search.", "Application name not specified");
    return;
  }
  SendMessageA(hWndSearchResults, LB_RESETCONTENT, 0, 0);
  const bool onlySuspicious = SendMessageA(hWndSearchSuspiciousCheck, BM_GETCHECK, 0, 0) == BST_CHECKED;
  int matches = 0;
  // Walks the sorted order, and the list box has no LBS_SORT, so its entries keep that order and
  // entry 0 is the first match.
  for (int i = 0; i < nNumApps; ++i) {
    const UninstallItem* item = UninstallList_GetSortedItem(i);
    if (!item || (onlySuspicious && !item->bSuspicious)) continue;
    // A byte match with A-Z folded answers most searches at once; letters of other scripts are
    // folded by the platform ("фото" finds "Фото Studio").
    if (!SearchMatch_NameContains(item->tcsDisplayName, SearchText) &&
        !Text_ContainsNoCase(item->tcsDisplayName, SearchText))
      continue;
    const LRESULT entry =
        SendMessageA(hWndSearchResults, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->tcsDisplayName));
    // An entry that could not be added is skipped and not counted.
    if (entry == LB_ERR || entry == LB_ERRSPACE) continue;
    SendMessageA(hWndSearchResults, LB_SETITEMDATA, static_cast<WPARAM>(entry), item->nItemId);
    ++matches;
  }
  // With no match, the list box stays empty after the reset.
  if (matches == 0) {
    Inform("No matches found.", "Results");
    return;
  }
  // Entry 0's item data is the first match's item id; that entry is selected both in the list box
  // and in the list view.
  const LRESULT firstId = SendMessageA(hWndSearchResults, LB_GETITEMDATA, 0, 0);
  if (firstId == LB_ERR) return;
  SendMessageA(hWndSearchResults, LB_SETCURSEL, 0, 0);
  UninstallList_SetWindowSel(static_cast<int>(firstId));
  FocusList();
}

// Maps the list box's current entry back to its item id; with no selection or unreadable data,
// nothing changes.
void SearchPage_HighlightItem() {
  const LRESULT selected = SendMessageA(hWndSearchResults, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) return;
  const LRESULT itemId = SendMessageA(hWndSearchResults, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
  if (itemId == LB_ERR) return;
  UninstallList_SetWindowSel(static_cast<int>(itemId));
  FocusList();
}
