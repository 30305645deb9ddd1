/*
 * Finds one program's leftovers and lets the user pick which to remove. GUI_ShowLeftovers shows a
 * modeless progress window, disables its owner and runs LeftoverScan_Find, whose progress callback
 * Pump drains the message queue so Cancel can be pressed. It then shows the modal leftovers dialog
 * with the found items. Each dialog keeps a pointer to its state in DWLP_USER. List rows hold
 * their item's index as lParam, so display text, tooltips and check boxes all map back to the
 * caller's vector. Remove moves the checked items into a backup set.
 */
#include "workflows/leftovers_dialog_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "backup/leftover_set_win.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"
#include "shell/dialog_anchors_win.h"
#include "shell/uninstall_listview_win.h"
#include "workflows/leftover_scan_win.h"
#include "workflows/middle_cut.h"

namespace {

// Used as the title of both the dialog and its message boxes.
constexpr const char* kCaption = "Leftovers";

// Lives on Leftovers_ShowDialog's stack for the length of the modal DialogBoxParamA call; the
// dialog reaches it through DWLP_USER.
struct DialogContext {
  std::string programName;
  // Not owned: the caller's vector, into which the user's check marks are written back.
  std::vector<LeftoverItem>* items;
  bool stillInstalled;
  DialogAnchors anchors;
};

// The list view's own padding around a label's text, on each side.
constexpr int kLabelPadding = 4;

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_LEFTOVER_LIST); }

// The item column takes three fifths of the list, the evidence the rest.
void SizeColumns(HWND list) {
  RECT client = {};
  GetClientRect(list, &client);
  // The scroll bar's width is kept free so both columns fit whether or not it shows. Example:
  // client 600 and scroll bar 17 gives 583, so column 0 gets 349 and column 1 gets 234. The second
  // column takes the rounding remainder.
  const int width = client.right - client.left - GetSystemMetrics(SM_CXVSCROLL);
  // A list with no width yet keeps its current column widths.
  if (width <= 0) return;
  ListView_SetColumnWidth(list, 0, width * 3 / 5);
  ListView_SetColumnWidth(list, 1, width - width * 3 / 5);
}

void FillList(HWND list, const std::vector<LeftoverItem>& items) {
  ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  const char* const headers[] = {"Item", "Why"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // A placeholder width, replaced by SizeColumns just below.
    column.cx = 100;
    column.pszText = const_cast<char*>(headers[i]);
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  SizeColumns(list);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The item's text is asked for when it is drawn, cut to the column's width then.
    LVITEMA row = {};
    row.mask = LVIF_TEXT | LVIF_PARAM;
    row.iItem = static_cast<int>(i);
    row.pszText = LPSTR_TEXTCALLBACKA;
    // The row remembers its item's index. RowItem and ReadChecks go back to the item through it
    // rather than through the row position.
    row.lParam = static_cast<LPARAM>(i);
    const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)));
    // A row that could not be inserted gets no text or check; its item keeps its own checked
    // value, because ReadChecks never sees it.
    if (at < 0) continue;
    LVITEMA why = {};
    why.iSubItem = 1;
    why.pszText = const_cast<char*>(items[i].why.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&why));
    ListView_SetCheckState(list, at, items[i].checked ? TRUE : FALSE);
  }
}

// Returns null when there is no context, the row cannot be read or its stored index is past the
// end of the items. Callers then show an empty text or no tooltip.
const LeftoverItem* RowItem(HWND list, int row, const DialogContext* context) {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!context || !SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  const std::size_t index = static_cast<std::size_t>(item.lParam);
  return index < context->items->size() ? &(*context->items)[index] : nullptr;
}

// The item's whole text cut in the middle to the width its label has now, measured with the list's
// font.
std::string FittedText(HWND list, int row, const std::string& text) {
  RECT label = {};
  int width = ListView_GetColumnWidth(list, 0);
  // The label's current rectangle is preferred; the column width is the fallback when it cannot be
  // had. Example: a 200-pixel label leaves 192 pixels for text.
  if (ListView_GetItemRect(list, row, &label, LVIR_LABEL)) width = label.right - label.left;
  width -= 2 * kLabelPadding;
  HDC dc = GetDC(list);
  if (!dc) return text;
  // The list's own font is selected so the measured widths match what the list draws. The old
  // object is put back before the DC is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
  const std::string fitted = MiddleCut(text, width, [dc](const std::string& part) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, part.c_str(), static_cast<int>(part.size()), &size);
    return static_cast<int>(size.cx);
  });
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return fitted;
}

// Copies at most size - 1 characters and always ends with a terminator. Example: size 5 and
// "abcdefg" give "abcd". A null buffer or a size of 0 or less writes nothing.
void CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
  text.copy(buffer, length);
  buffer[length] = '\0';
}

// The list's questions: the item's text to draw (cut in the middle) and its tooltip (whole).
LRESULT Leftovers_OnNotify(HWND dialog, const NMHDR* header, DialogContext* context) {
  HWND list = List(dialog);
  if (!context || header->hwndFrom != list) return 0;
  if (header->code == LVN_GETDISPINFOA) {
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header));
    // Only column 0 is a text callback; the "Why" column got its text directly in FillList.
    if (info->item.iSubItem != 0 || !(info->item.mask & LVIF_TEXT)) return 0;
    const LeftoverItem* item = RowItem(list, info->item.iItem, context);
    CopyText(item ? FittedText(list, info->item.iItem, Leftover_ItemText(*item)) : std::string(),
             info->item.pszText, info->item.cchTextMax);
  } else if (header->code == LVN_GETINFOTIPA) {
    auto* tip = reinterpret_cast<NMLVGETINFOTIPA*>(const_cast<NMHDR*>(header));
    const LeftoverItem* item = RowItem(list, tip->iItem, context);
    if (item) CopyText(Leftover_ItemText(*item), tip->pszText, tip->cchTextMax);
  }
  return 0;
}

// The check boxes as the user left them, back into the items.
void ReadChecks(HWND list, std::vector<LeftoverItem>* items) {
  const int count = ListView_GetItemCount(list);
  for (int row = 0; row < count; ++row) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) continue;
    const std::size_t index = static_cast<std::size_t>(item.lParam);
    if (index < items->size()) (*items)[index].checked = ListView_GetCheckState(list, row) != 0;
  }
}

bool RemovesAnEntry(const std::vector<LeftoverItem>& items) {
  // The length test asks for at least one character past the key path and its backslash, so only
  // keys below the uninstall key count, not the key itself.
  const std::string uninstallKey = std::string(kUserUninstallKeyPath) + "\\";
  for (const LeftoverItem& item : items)
    if (item.kind == LeftoverKind::kKey && item.path.size() > uninstallKey.size() &&
        Leftover_IsInside(item.path, kUserUninstallKeyPath))
      return true;
  return false;
}

void Leftovers_OnRemove(HWND dialog, DialogContext* context) {
  if (context->stillInstalled) return;  // Remove is disabled: nothing of an installed program goes
  ReadChecks(List(dialog), context->items);
  std::vector<LeftoverItem> checked;
  for (const LeftoverItem& item : *context->items)
    if (item.checked) checked.push_back(item);
  // With nothing checked the dialog closes with 0, just as if it were closed.
  if (checked.empty()) {
    EndDialog(dialog, 0);
    return;
  }
  std::string folder, report;
  // Shows the wait cursor while the items are moved, then restores the previous cursor.
  HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const bool removed = LeftoverSet_Create(context->programName, checked, &folder, &report);
  SetCursor(cursor);
  // On failure the message shows the folder and the report, and the dialog returns 0.
  if (!removed) {
    MessageBoxA(dialog, LeftoverSet_FailureText(folder, report, "\r\n\r\n").c_str(), kCaption,
                MB_OK | MB_ICONERROR);
    EndDialog(dialog, 0);
    return;
  }
  // The uninstall list is refreshed only when a removed key was an uninstall entry, since only
  // then did its contents change.
  if (RemovesAnEntry(checked)) UninstallList_RefreshItems();
  MessageBoxA(dialog,
              (std::to_string(checked.size()) + " items were moved into " + folder +
               ". View, Backups can put them back.")
                  .c_str(),
              kCaption, MB_OK | MB_ICONINFORMATION);
  // Returns 1 so the caller knows items were moved.
  EndDialog(dialog, 1);
}

// A program still installed: the list shows what the search would find, nothing checked, and says
// why; Remove is disabled and Close is the default button.
BOOL Leftovers_ShowStillInstalled(HWND dialog, const std::string& programName) {
  SetDlgItemTextA(
      dialog, IDC_LEFTOVER_NOTE,
      ("\"" + programName + "\" is still installed: uninstall it first. Nothing can be removed now.")
          .c_str());
  HWND remove = GetDlgItem(dialog, IDOK), close = GetDlgItem(dialog, IDCANCEL);
  // Takes the default look from the disabled Remove button. DM_SETDEFID and the new style then
  // make Enter press Close.
  SendMessageA(remove, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EnableWindow(remove, FALSE);
  SendMessageA(dialog, DM_SETDEFID, IDCANCEL, 0);
  SendMessageA(close, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  SetFocus(close);
  return FALSE;  // the focus is set
}

// The search's progress window: shown while the search runs, its Cancel noted for the next report.
struct SearchWindow {
  // Stays null when the progress window could not be created. The search then runs without one and
  // cannot be cancelled.
  HWND window = nullptr;
  HWND owner = nullptr;
  bool cancelled = false;
};

INT_PTR CALLBACK SearchProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the SearchWindow from GUI_ShowLeftovers, kept so Cancel can reach its flag.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message == WM_COMMAND && GET_WM_COMMAND_ID(wParam, lParam) == IDCANCEL) {
    auto* search = reinterpret_cast<SearchWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Cancel only sets the flag; the search sees it at its next report through Pump, and
    // GUI_ShowLeftovers destroys the window afterwards.
    if (search) search->cancelled = true;
    return TRUE;
  }
  return FALSE;
}

// Called by the scan for each place. It updates the label, then dispatches waiting messages so the
// window repaints and Cancel works. IsDialogMessageA gives the progress window its keyboard
// handling.
bool Pump(SearchWindow* search, const std::string& place) {
  if (search->window) {
    SetDlgItemTextA(search->window, IDC_LEFTOVER_PLACE, ("Looking in " + place).c_str());
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // The quit message is posted again so the application's own loop still ends, and the
        // search stops.
        PostQuitMessage(static_cast<int>(message.wParam));
        search->cancelled = true;
        break;
      }
      if (!IsDialogMessageA(search->window, &message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
  }
  return !search->cancelled;
}

}  // namespace

INT_PTR CALLBACK Leftovers_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Messages that arrive before this one find no pointer, hence the null checks in the cases
      // below.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      auto* context = reinterpret_cast<DialogContext*>(lParam);
      if (context) {
        FillList(List(dialog), *context->items);
        SetWindowTextA(dialog, kCaption);
        context->anchors.Attach(dialog);
        context->anchors.Add(IDC_LEFTOVER_NOTE, kStretchWidth);
        context->anchors.Add(IDC_LEFTOVER_LIST, kStretchWidth | kStretchHeight);
        context->anchors.Add(IDOK, kMoveWithRight | kMoveWithBottom);
        context->anchors.Add(IDCANCEL, kMoveWithRight | kMoveWithBottom);
        if (context->stillInstalled) return Leftovers_ShowStillInstalled(dialog, context->programName);
      }
      return TRUE;
    }
    case WM_SIZE: {
      auto* context = reinterpret_cast<DialogContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
      // A minimized dialog reports a zero size, so re-laying out then is skipped.
      if (context && wParam != SIZE_MINIMIZED) {
        context->anchors.OnSize(dialog, LOWORD(lParam), HIWORD(lParam));
        SizeColumns(List(dialog));
      }
      return TRUE;
    }
    case WM_GETMINMAXINFO: {
      auto* context = reinterpret_cast<DialogContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
      if (context) context->anchors.OnGetMinMaxInfo(dialog, reinterpret_cast<MINMAXINFO*>(lParam));
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* context = reinterpret_cast<DialogContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
      // A dialog procedure returns a WM_NOTIFY result through DWLP_MSGRESULT, which
      // SetDlgMsgResult sets.
      SetDlgMsgResult(dialog, WM_NOTIFY,
                      Leftovers_OnNotify(dialog, reinterpret_cast<const NMHDR*>(lParam), context));
      return TRUE;
    }
    case WM_COMMAND: {
      auto* context = reinterpret_cast<DialogContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
      switch (GET_WM_COMMAND_ID(wParam, lParam)) {
        case IDOK:
          if (context) Leftovers_OnRemove(dialog, context);
          return TRUE;
        case IDCANCEL:
          // Close also reads the check boxes, so the caller's items reflect the user's choices
          // even though nothing is removed.
          if (context) ReadChecks(List(dialog), context->items);
          EndDialog(dialog, 0);
          return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

int Leftovers_ShowDialog(HWND owner, const std::string& programName, std::vector<LeftoverItem>* items,
                         bool stillInstalled) {
  if (!items) return 0;
  DialogContext context = {programName, items, stillInstalled, {}};
  // Only a result of exactly 1 counts; 0 and DialogBoxParamA's failure value -1 both give 0.
  return DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_LEFTOVERS), owner, Leftovers_DlgProc,
                         reinterpret_cast<LPARAM>(&context)) == 1
             ? 1
             : 0;
}

int GUI_ShowLeftovers(HWND owner, const LeftoverProgram& program, bool quietWhenNone) {
  SearchWindow search;
  search.owner = owner;
  search.window = CreateDialogParamA(global_hInstance, MAKEINTRESOURCEA(IDD_LEFTOVER_SEARCH), owner,
                                     SearchProc, reinterpret_cast<LPARAM>(&search));
  // The owner is disabled to make the progress window act as modal. It is re-enabled only if it
  // was enabled before.
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (search.window) {
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    ShowWindow(search.window, SW_SHOW);
  }
  std::vector<LeftoverItem> items;
  bool stillInstalled = false;
  const bool found = LeftoverScan_Find(
      program, &items, [&search](const std::string& place) { return Pump(&search, place); }, &stillInstalled);
  if (search.window) {
    // The owner is enabled before the progress window is destroyed so that activation can return
    // to it.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    DestroyWindow(search.window);
  }
  if (!found) {
    // A cancelled search ends silently; any other failure is reported.
    if (!search.cancelled)
      MessageBoxA(owner, "The search for leftovers failed.", kCaption, MB_OK | MB_ICONERROR);
    return 0;
  }
  if (items.empty()) {
    // Callers that pass quietWhenNone get no message when nothing is found.
    if (!quietWhenNone)
      MessageBoxA(owner, ("No leftovers of " + program.displayName + " were found.").c_str(), kCaption,
                  MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  return Leftovers_ShowDialog(owner, program.displayName, &items, stillInstalled);
}

void GUI_FindLeftovers(HWND owner) {
  const UninstallItem* item = UninstallList_GetItem(UninstallList_GetWindowSel());
  if (!item) return;
  // Leftovers are always searched for the list's current selection and reported even when none are
  // found.
  GUI_ShowLeftovers(owner, LeftoverScan_Capture(*item), false);
}
