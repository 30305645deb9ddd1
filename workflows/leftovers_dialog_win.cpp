#include "workflows/leftovers_dialog_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "backup/leftover_set_win.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"
#include "shell/uninstall_listview_win.h"
#include "workflows/leftover_scan_win.h"

namespace {

constexpr const char* kCaption = "Leftovers";

struct DialogContext {
  std::string programName;
  std::vector<LeftoverItem>* items;
  bool stillInstalled;
};

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_LEFTOVER_LIST); }

void FillList(HWND list, const std::vector<LeftoverItem>& items) {
  ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  RECT client = {};
  GetClientRect(list, &client);
  const int width = client.right - client.left - GetSystemMetrics(SM_CXVSCROLL);
  const char* const headers[] = {"Item", "Why"};
  const int widths[] = {width * 3 / 5, width - width * 3 / 5};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = widths[i];
    column.pszText = const_cast<char*>(headers[i]);
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string text = Leftover_ItemText(items[i]);
    LVITEMA row = {};
    row.mask = LVIF_TEXT | LVIF_PARAM;
    row.iItem = static_cast<int>(i);
    row.pszText = const_cast<char*>(text.c_str());
    row.lParam = static_cast<LPARAM>(i);
    const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)));
    if (at < 0) continue;
    LVITEMA why = {};
    why.iSubItem = 1;
    why.pszText = const_cast<char*>(items[i].why.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&why));
    ListView_SetCheckState(list, at, items[i].checked ? TRUE : FALSE);
  }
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
  if (checked.empty()) {
    EndDialog(dialog, 0);
    return;
  }
  std::string folder, report;
  HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const bool removed = LeftoverSet_Create(context->programName, checked, &folder, &report);
  SetCursor(cursor);
  if (!removed) {
    MessageBoxA(dialog, LeftoverSet_FailureText(folder, report, "\r\n\r\n").c_str(), kCaption,
                MB_OK | MB_ICONERROR);
    EndDialog(dialog, 0);
    return;
  }
  if (RemovesAnEntry(checked)) UninstallList_RefreshItems();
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
  SendMessageA(remove, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EnableWindow(remove, FALSE);
  SendMessageA(dialog, DM_SETDEFID, IDCANCEL, 0);
  SendMessageA(close, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  SetFocus(close);
  return FALSE;  // the focus is set
}

// The search's progress window: shown while the search runs, its Cancel noted for the next report.
struct SearchWindow {
  HWND window = nullptr;
  HWND owner = nullptr;
  bool cancelled = false;
};

INT_PTR CALLBACK SearchProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message == WM_COMMAND && GET_WM_COMMAND_ID(wParam, lParam) == IDCANCEL) {
    auto* search = reinterpret_cast<SearchWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (search) search->cancelled = true;
    return TRUE;
  }
  return FALSE;
}

bool Pump(SearchWindow* search, const std::string& place) {
  if (search->window) {
    SetDlgItemTextA(search->window, IDC_LEFTOVER_PLACE, ("Looking in " + place).c_str());
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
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
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      auto* context = reinterpret_cast<DialogContext*>(lParam);
      if (context) {
        FillList(List(dialog), *context->items);
        SetWindowTextA(dialog, kCaption);
        if (context->stillInstalled) return Leftovers_ShowStillInstalled(dialog, context->programName);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      auto* context = reinterpret_cast<DialogContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
      switch (GET_WM_COMMAND_ID(wParam, lParam)) {
        case IDOK:
          if (context) Leftovers_OnRemove(dialog, context);
          return TRUE;
        case IDCANCEL:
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
  DialogContext context = {programName, items, stillInstalled};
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
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    DestroyWindow(search.window);
  }
  if (!found) {
    if (!search.cancelled)
      MessageBoxA(owner, "The search for leftovers failed.", kCaption, MB_OK | MB_ICONERROR);
    return 0;
  }
  if (items.empty()) {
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
  GUI_ShowLeftovers(owner, LeftoverScan_Capture(*item), false);
}
