/*
 * Runs the "Delete from List" command: an offer to run the real uninstaller, a Yes/No dialog with
 * a backup choice, an optional backup, and the deletion of the entry's registry tree together with
 * its list item. DFL_BackupOrAsk and DFL_DeleteEntryAndItem share one module-wide PendingHold. The
 * first stores the hold its backup was made from; the second takes it over and clears it, so a
 * hold serves at most one deletion. The two must be called in that order for the same entry;
 * without a matching hold the entry is read afresh.
 */
#include "workflows/delete_from_list_win.h"

#include <windowsx.h>

#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"
#include "shell/uninstall_listview_win.h"
#include "workflows/dfl_registry_win.h"
#include "workflows/uninstall_wizard_win.h"

// Starts unchecked, and only a Yes in DFL_DlgProc changes it, so No or Escape keeps the last
// choice.
int bCreateBackup = 0;

namespace {
// The dialog's "Yes" and "No" buttons carry the message box ids.
constexpr int kYes = IDYES;
constexpr int kNo = IDNO;

// The entry as DFL_BackupOrAsk held and backed it up, for DFL_DeleteEntryAndItem to delete: what is
// deleted is what the backup holds, read once through the wide calls.
struct PendingHold {
  // Set only when a backup was asked for; with no hold set, the deletion reads the entry itself.
  bool set = false;
  std::string keyName;
  int source = 0;
  LONG status = ERROR_FILE_NOT_FOUND;
  HeldKey key;
};
PendingHold pending;

// With 12 inexact parts the text lists the first 10, then "(and 2 more)".
std::string BackupQuestion(const std::vector<std::string>& inexact) {
  if (inexact.empty()) return "Backup could not be created. Continue anyway?";
  std::string text =
      "Backup could not be created: a backup file cannot hold these parts of the entry exactly, and "
      "would restore them changed:";
  constexpr std::size_t kShown = 10;
  for (std::size_t i = 0; i < inexact.size() && i < kShown; ++i) text += "\r\n" + inexact[i];
  if (inexact.size() > kShown) text += "\r\n(and " + std::to_string(inexact.size() - kShown) + " more)";
  return text + "\r\n\r\nContinue anyway?";
}
}  // namespace

INT_PTR CALLBACK OfferUninstall_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND: {
      const int id = GET_WM_COMMAND_ID(wParam, 0);
      if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

INT_PTR CALLBACK DFL_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CheckDlgButton(dialog, IDC_CREATE_BACKUP, bCreateBackup ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, 0)) {
        case kYes:
          bCreateBackup = IsDlgButtonChecked(dialog, IDC_CREATE_BACKUP) == BST_CHECKED;
          EndDialog(dialog, kYes);
          return TRUE;
        case kNo:
        case IDCANCEL:  // Escape and the close box
          EndDialog(dialog, kNo);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// Gives 1 only for OK; Cancel, the close box or a dialog that failed to open give 0.
int OfferUninstall(HWND owner) {
  return DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_OFFER_UNINSTALL), owner,
                         OfferUninstall_DlgProc, 0) == IDOK;
}

bool DFL_BackupOrAsk(HWND owner, bool createBackup, const char* keyName, const char* displayName,
                     int source) {
  // Cleared first, so that a hold left by an earlier call is never deleted in place of this entry.
  pending = PendingHold();
  if (!createBackup) return true;
  pending.set = true;
  pending.keyName = keyName;
  pending.source = source;
  pending.status = DFL_HoldEntry(keyName, source, &pending.key);
  // An entry its uninstaller removed while the user looked on needs no backup, and no question.
  if (pending.status == ERROR_FILE_NOT_FOUND) return true;
  std::vector<std::string> inexact;
  if (pending.status == ERROR_SUCCESS && Backup_CreateFromHold(pending.key, displayName, source, &inexact))
    return true;
  // A Yes keeps the hold even when reading it failed; DFL_DeleteHeld then deletes nothing.
  if (MessageBoxA(owner, BackupQuestion(inexact).c_str(), "Warning!", MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
    return true;
  pending = PendingHold();
  return false;
}

int DFL_DeleteEntryAndItem(HWND owner, int itemId, const char* keyName, int source) {
  // The hold the backup was made from, when it is this entry's; else the entry is held now.
  PendingHold hold = std::move(pending);
  pending = PendingHold();
  // Both the key name and the source must match. A hold of another entry is dropped, and this
  // entry is read now.
  const DflResult result = hold.set && hold.keyName == keyName && hold.source == source
                               ? DFL_DeleteHeld(keyName, source, hold.status, &hold.key)
                               : DFL_DeleteEntry(keyName, source);
  // An entry that is already gone, such as one its uninstaller took, still loses its list item.
  if (result.outcome == DflOutcome::kDeleted || result.outcome == DflOutcome::kAlreadyGone) {
    UninstallList_RemoveItem(itemId);
    return 1;
  }
  // Removing the item anyway would show the entry as gone while it is still registered.
  std::string text =
      "The application could not be removed from the uninstall list. You may not have the rights to "
      "change its registry entry.";
  // A kNotDeleted without a refused key gets only the general text. The default case covers
  // kPartlyLost and lists each lost key and value on a line of its own.
  switch (result.outcome) {
    case DflOutcome::kNotDeleted:
      if (!result.refusedKey.empty())
        text += "\r\n\r\nNothing was deleted: the key \"" + result.refusedKey + "\" may not be changed.";
      break;
    case DflOutcome::kPutBack:
      text += "\r\n\r\nWhat had been deleted was put back: the entry is as it was.";
      break;
    default:
      text += "\r\n\r\nSome of what had been deleted could not be put back:";
      for (const std::string& lost : result.notPutBack) text += "\r\n" + lost;
      break;
  }
  MessageBoxA(owner, text.c_str(), "Error", MB_OK | MB_ICONERROR);
  return 0;
}

// Returns 0 when nothing is selected, the item is missing, the user answers No, or the user
// declines to go on without a backup; otherwise it returns the deletion's result.
int GUI_DeleteFromList(HWND owner) {
  const int itemId = UninstallList_GetWindowSel();
  if (itemId == -1) return 0;
  const UninstallItem* item = UninstallList_GetItem(itemId);
  if (!item) return 0;
  if (DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_DELETE_FROM_LIST), owner, DFL_DlgProc, 0) !=
      kYes)
    return 0;
  if (!DFL_BackupOrAsk(owner, bCreateBackup != 0, item->tcsKeyName, item->tcsDisplayName, item->nSource))
    return 0;
  return DFL_DeleteEntryAndItem(owner, itemId, item->tcsKeyName, item->nSource);
}

// The uninstall offer comes first. Accepting it runs the wizard instead and returns 0, whatever
// the wizard does.
int GUI_DeleteFromListOfferUninstall(HWND owner) {
  if (UninstallList_GetWindowSel() == -1) {
    MessageBoxA(owner, "Please select an application from the uninstall list.", "Nothing selected!",
                MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  if (OfferUninstall(owner)) {
    GUI_UninstallApplication(owner);
    return 0;
  }
  return GUI_DeleteFromList(owner);
}
