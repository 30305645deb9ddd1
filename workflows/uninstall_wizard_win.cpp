/*
 * Runs the uninstall wizard for the list's selected entry: a begin page, the program's own
 * uninstall command, and a page the user closes once the uninstaller is done, followed by a check
 * of whether the entry's registry key is gone. A gone key removes the item and shows the success
 * page. A remaining key shows the failed page, whose OK can back up and delete the entry under
 * cmd_bCreateBackup. Leftovers captured before the uninstaller ran are offered only once the entry
 * is gone.
 */
#include "workflows/uninstall_wizard_win.h"

#include <windowsx.h>

#include "catalogue/native_view_win.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "shell/launch_win.h"
#include "shell/app_globals_win.h"
#include "shell/uninstall_listview_win.h"
#include "workflows/delete_from_list_win.h"
#include "workflows/dfl_registry_win.h"
#include "workflows/leftover_scan_win.h"
#include "workflows/leftovers_dialog_win.h"

// Process-wide, so the "Create Backup" choice is remembered from one wizard run to the next.
int cmd_bCreateBackup = 0;

namespace {

// Pages 5 and 120: button 1 ends with 1; button 2, Escape and the close box with 2.
INT_PTR TwoButtonPage(HWND dialog, UINT message, WPARAM wParam) {
  if (message != WM_COMMAND) return FALSE;
  // GET_WM_COMMAND_ID reads only wParam's low word, so 0 is passed for lParam.
  const int id = GET_WM_COMMAND_ID(wParam, 0);
  if (id != IDOK && id != IDCANCEL) return FALSE;
  // The command id is the result: IDOK is 1 and IDCANCEL is 2.
  EndDialog(dialog, id);
  return TRUE;
}

INT_PTR ShowPage(int page, HWND owner, DLGPROC proc) {
  // No lParam is passed; the pages read the list's selection themselves.
  return DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(page), owner, proc, 0);
}

}  // namespace

INT_PTR CALLBACK auBeginUninstallProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    if (const UninstallItem* item = UninstallList_GetItem(UninstallList_GetWindowSel()))
      SetDlgItemTextA(dialog, IDC_PROGRAM_NAME, item->tcsDisplayName);
    return TRUE;
  }
  return TwoButtonPage(dialog, message, wParam);
}

INT_PTR CALLBACK auUninstallExecuteProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  return TwoButtonPage(dialog, message, wParam);
}

INT_PTR CALLBACK UninstallFailed_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CheckDlgButton(dialog, IDC_CREATE_BACKUP, cmd_bCreateBackup ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, 0)) {
        case IDOK:
          // The checkbox is read before UninstallFailed_OnOk so that the backup follows the user's
          // current choice.
          cmd_bCreateBackup = IsDlgButtonChecked(dialog, IDC_CREATE_BACKUP) == BST_CHECKED;
          UninstallFailed_OnOk(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK UninstallSuccessful_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (GET_WM_COMMAND_ID(wParam, 0) == IDOK) {  // closes on "OK" only
        EndDialog(dialog, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

void UninstallFailed_OnOk(HWND dialog) {
  const int itemId = UninstallList_GetWindowSel();
  const UninstallItem* item = UninstallList_GetItem(itemId);
  if (!item) return;
  // When the backup fails, or the user declines at the prompt, the entry is not deleted.
  if (!DFL_BackupOrAsk(dialog, cmd_bCreateBackup != 0, item->tcsKeyName, item->tcsDisplayName, item->nSource))
    return;
  DFL_DeleteEntryAndItem(dialog, itemId, item->tcsKeyName, item->nSource);
}

void GUI_UninstallApplication(HWND owner) {
  const int itemId = UninstallList_GetWindowSel();
  // -1 means nothing is selected in the list.
  if (itemId == -1) return;
  if (ShowPage(IDD_UNINSTALL_BEGIN, hWndMain, auBeginUninstallProc) != IDOK) return;
  const UninstallItem* item = UninstallList_GetItem(itemId);
  if (!item) return;
  // What points to the program's leftovers is in the entry, which its uninstaller is about to remove.
  const LeftoverProgram program = LeftoverScan_Capture(*item);
  // An entry of the 64-bit view runs its 64-bit uninstaller (catalogue/native_view_win.h).
  if (!GUI_StringExecute(item->tcsUninstallString, FileView_OfSource(item->nSource)))
    return;  // the error dialog has been shown
  // Cancel on the running page ends the wizard without checking the entry.
  if (ShowPage(IDD_UNINSTALL_RUNNING, owner, auUninstallExecuteProc) != IDOK) return;
  // The item may have gone while the page was up (a refresh); look it up again.
  item = UninstallList_GetItem(itemId);
  if (!item) return;
  if (DFL_IsRegkeyDeleted(item->tcsKeyName, item->nSource)) {
    UninstallList_RemoveItem(itemId);
    ShowPage(IDD_UNINSTALL_SUCCESSFUL, owner, UninstallSuccessful_DlgProc);
  } else {
    ShowPage(IDD_UNINSTALL_FAILED, owner, UninstallFailed_DlgProc);
    // Checked again because OK on the failed page may have deleted the entry. The captured key
    // name is used because the item itself may now be gone.
    if (!DFL_IsRegkeyDeleted(program.keyName.c_str(), program.source))
      return;  // the entry stays: nothing is left over
  }
  GUI_ShowLeftovers(owner, program, true);
}
