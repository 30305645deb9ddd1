// The "Restore Backup" dialog. Listing reads only what the rows show: each file's header and its
// infotags (the "Application Name" into the shared BackupBuffer), so a file that is not a backup of
// this version never gets a row; a restore checks the whole file itself (Backup_RestoreEntry). Rows
// own a malloc'ed copy of their file's path, released whenever a row goes and for every row on Close.
#include "backup/backup_manager_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backup/backup_export_win.h"
#include "backup/backup_file_win.h"
#include "backup/backup_format.h"
#include "backup/leftover_set_win.h"
#include "backup/trace_store_win.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"
#include "shell/dialog_anchors_win.h"

namespace {

constexpr int kPathSize = 1024;
constexpr int kDateSize = 128;
constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION;

HWND BackupList(HWND dialog) { return GetDlgItem(dialog, IDC_BACKUP_LIST); }

char* RowPath(HWND list, int row) {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<char*>(item.lParam);
}

int SelectedRow(HWND list) { return ListView_GetNextItem(list, -1, LVNI_SELECTED); }

void DeleteRow(HWND list, int row) {
  // Freed once the row is gone: deleting it tells of its state change, which reads the selected row.
  char* path = RowPath(list, row);
  ListView_DeleteItem(list, row);
  std::free(path);
  BackupDlg_UpdateExport(GetParent(list));
}

bool CreationTime(const char* path, FILETIME* time) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  *time = data.ftCreationTime;
  return true;
}

// The dialog's controls keep their places to its edges as it is resized; it is modal, so one at a
// time.
DialogAnchors anchors;

std::string CreationDate(const char* path) {
  FILETIME created;
  return CreationTime(path, &created) ? BackupDlg_TimeText(created) : std::string();
}

// Each column half the list's client width.
void SizeColumns(HWND list) {
  RECT client = {};
  GetClientRect(list, &client);
  const int width = (client.right - client.left) / 2;
  ListView_SetColumnWidth(list, 0, width);
  ListView_SetColumnWidth(list, 1, width);
}

bool AtEnd(HANDLE file) {
  LARGE_INTEGER size, position, none = {};
  return !GetFileSizeEx(file, &size) || !SetFilePointerEx(file, none, &position, FILE_CURRENT) ||
         position.QuadPart >= size.QuadPart;
}

// Whether path is a backup of this version; its application name (empty without one) into name.
bool ReadListing(const char* path, std::string* name) {
  HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  unsigned char header[kBackupHeaderSize];
  DWORD read = 0;
  std::int32_t infotagCount = 0;
  if (!ReadFile(file, header, sizeof header, &read, nullptr) || read != sizeof header ||
      BackupFormat_ParseHeader(header, sizeof header, &infotagCount) != BackupError::None) {
    CloseHandle(file);
    return false;
  }
  BackupBuffer[0] = '\0';
  char encoding[16] = "";
  tagInfotag table[] = {{kApplicationNameTag, BackupBuffer, kBackupBufferSize, 0},
                        {kEncodingTag, encoding, sizeof encoding, 0}};
  // A damaged count of two thousand million infotags stops at the end of the file.
  for (std::int32_t i = 0; i < infotagCount && !AtEnd(file); ++i) Backup_ReadInfotag(file, table, 2);
  CloseHandle(file);
  // A name that fills the whole buffer has no terminator there.
  *name = BackupFormat_InfotagText(BackupBuffer, kBackupBufferSize);
  // The name as it was made: a file of another code page than the process's is shown converted, and
  // one that cannot be carried over keeps its bytes rather than lose the row.
  const bool utf8 = table[1].bFound && BackupFormat_InfotagText(encoding, sizeof encoding) == kUtf8Encoding;
  Backup_TextToProcess(name, utf8 ? BackupText::Utf8 : BackupText::Ansi);
  return true;
}

void AddRow(HWND list, const char* path, const std::string& name) {
  const std::string date = CreationDate(path);
  char* copy = static_cast<char*>(std::malloc(std::strlen(path) + 1));
  if (!copy) return;
  std::strcpy(copy, path);
  LVITEMA row = {};
  row.mask = LVIF_TEXT | LVIF_PARAM;
  row.iItem = ListView_GetItemCount(list);
  row.pszText = const_cast<char*>(name.c_str());
  row.lParam = reinterpret_cast<LPARAM>(copy);
  const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)));
  if (at < 0) {
    std::free(copy);
    return;
  }
  LVITEMA column = {};
  column.iSubItem = 1;
  column.pszText = const_cast<char*>(date.c_str());
  SendMessageA(list, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&column));
}

void InsertColumns(HWND list) {
  RECT client = {};
  GetClientRect(list, &client);
  const int width = (client.right - client.left) / 2;
  const char* const headers[] = {"Application", "Date Created"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = width;
    column.pszText = const_cast<char*>(headers[i]);
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
}

void Close(HWND dialog) {
  HWND list = BackupList(dialog);
  for (int row = ListView_GetItemCount(list); row-- > 0;) DeleteRow(list, row);
  UninstallList_RefreshItems();
  EndDialog(dialog, IDCANCEL);
}

// Leftover sets are folders among the backup files; each is one row.
bool IsLeftoverSet(const char* path) {
  const DWORD attributes = path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Traces are files in the traces folder of the backups folder; each is one row.
bool IsTrace(const char* path) {
  char folder[kPathSize];
  char name[] = "traces\\";
  Backup_GetFilePath(folder, sizeof folder, name);
  const std::size_t length = std::strlen(folder);
  return path && folder[0] &&
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path,
                        static_cast<int>(std::min(std::strlen(path), length)), folder,
                        static_cast<int>(length)) == CSTR_EQUAL;
}

// Deletes the file and the row; a file that stays is reported and keeps its row, so the list never
// shows a backup as gone while it is still on disk.
void DeleteFileAndRow(HWND dialog, HWND list, int row) {
  const char* path = RowPath(list, row);
  if (IsLeftoverSet(path) ? !LeftoverSet_Delete(path) : !DeleteFileA(path)) {
    MessageBoxA(dialog, "Failed to delete the backup file", "Error", MB_OK | MB_ICONERROR);
    return;
  }
  if (!IsLeftoverSet(path) && !IsTrace(path)) BackupDlg_DeleteTwin(dialog, path);
  DeleteRow(list, row);
}

// A set is restored whole; what reappeared since stays in the set, and the row with it.
void RestoreLeftoverSet(HWND dialog, HWND list, int row) {
  const char* path = RowPath(list, row);
  std::string report;
  const int restored = LeftoverSet_Restore(path, &report);
  if (!restored) {
    MessageBoxA(dialog, ("Failed to restore the leftovers.\r\n\r\n" + report).c_str(), "Error",
                MB_OK | MB_ICONERROR);
    return;
  }
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
    DeleteRow(list, row);
    MessageBoxA(dialog, "Restored successfuly.", "Restore Finished", MB_OK | MB_ICONINFORMATION);
    return;
  }
  MessageBoxA(dialog,
              ("Restored, except what exists again; it stays in the backup.\r\n\r\n" + report).c_str(),
              "Restore Finished", MB_OK | MB_ICONINFORMATION);
}
void FillList(HWND list);

// A trace is evidence for the leftover search, not a backup: it is never restored or exported.
void UpdateTraceButtons(HWND dialog) {
  const int row = SelectedRow(BackupList(dialog));
  if (row < 0 || !IsTrace(RowPath(BackupList(dialog), row))) return;
  EnableWindow(GetDlgItem(dialog, IDC_BACKUP_RESTORE), FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_BACKUP_EXPORT), FALSE);
}

}  // namespace

std::string BackupDlg_TimeText(const FILETIME& created) {
  SYSTEMTIME utc, local;
  char date[kDateSize] = "", time[kDateSize] = "";
  // The time zone's rule for that day, not today's: a backup of the winter shows its winter time.
  if (!FileTimeToSystemTime(&created, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
      !GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &local, nullptr, date, sizeof date))
    return std::string();
  if (!GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, sizeof time)) return date;
  return std::string(date) + " " + time;
}

BOOL BackupDlg_OnInitDlg(HWND dialog) {
  HWND list = BackupList(dialog);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  InsertColumns(list);
  FillList(list);
  anchors.Attach(dialog);
  anchors.Add(IDC_BACKUP_GROUP, kStretchWidth | kStretchHeight);
  anchors.Add(IDC_BACKUP_LIST, kStretchWidth | kStretchHeight);
  for (int button : {IDC_BACKUP_RESTORE, IDC_BACKUP_DELETE, IDC_BACKUP_EXPORT})
    anchors.Add(button, kMoveWithBottom);
  anchors.Add(IDCANCEL, kMoveWithRight | kMoveWithBottom);
  return FALSE;
}

namespace {

// Every backup file of the folder that this version reads, newest first.
void FillList(HWND list) {
  char pattern[kPathSize];
  char bak[] = "*.bak";
  Backup_GetFilePath(pattern, sizeof pattern, bak);
  WIN32_FIND_DATAA found;
  HANDLE find = pattern[0] ? FindFirstFileA(pattern, &found) : INVALID_HANDLE_VALUE;
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      char path[kPathSize];
      Backup_GetFilePath(path, sizeof path, found.cFileName);
      std::string name;
      if (path[0] && ReadListing(path, &name)) AddRow(list, path, name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  // A set whose manifest is cut or altered is listed too, by its folder's name: it is never restored,
  // but it holds the user's files, which may only be deleted knowingly.
  for (const std::string& set : LeftoverSet_List()) {
    std::string name;
    const LeftoverSetState state = LeftoverSet_Examine(set.c_str(), &name);
    if (state == LeftoverSetState::kWhole)
      AddRow(list, set.c_str(), name + " (leftovers)");
    else if (state == LeftoverSetState::kDamaged)
      AddRow(list, set.c_str(), set.substr(set.find_last_of('\\') + 1) + " (damaged leftovers)");
  }
  // The row keeps the path as the backups folder spells it (the trace's own name is plain ASCII).
  for (const TraceSummary& trace : TraceStore_List()) {
    char path[kPathSize];
    std::string name =
        std::string(kTraceFolderName) + "\\" + trace.path.substr(trace.path.find_last_of('\\') + 1);
    Backup_GetFilePath(path, sizeof path, &name[0]);
    if (path[0]) AddRow(list, path, TraceSummary_Name(trace) + " (trace)");
  }
  ListView_SortItems(list, BackupDlg_SortList, 0);
}

// What a restore that did not happen says; the backup file's own refusal keeps its old words.
std::string RestoreFailure(const EntryRestoreResult& result) {
  switch (result.outcome) {
    case EntryRestore::kNotHeld:
      return "Nothing was restored: the entry as it is now could not be read whole, or a key of it may "
             "not be changed.";
    case EntryRestore::kNotBackedUp: {
      std::string text = "Nothing was restored: the entry as it is now could not be backed up first.";
      if (!result.inexact.empty()) text += "\r\n\r\nA backup file cannot hold these parts of it exactly:";
      for (const std::string& part : result.inexact) text += "\r\n" + part;
      return text;
    }
    case EntryRestore::kUndone:
      return std::string("Failed to restore the backup file") +
             (result.existed ? ".\r\n\r\nThe entry was put back as it was."
                             : ".\r\n\r\nWhat it had written was removed again.");
    case EntryRestore::kPartlyLost: {
      std::string text =
          "Failed to restore the backup file.\r\n\r\nThese parts of the entry could not be put back as "
          "they were:";
      for (const std::string& part : result.notPutBack) text += "\r\n" + part;
      return text;
    }
    default:
      return "Failed to restore the backup file";
  }
}

// Restoring over an entry that exists asks first, naming it, and on Yes backs the entry up as it is
// now, so the restore can itself be undone, and replaces it; the new backup gets its row. A restore
// that fails part-way puts the entry back as it was held. A restore that did not happen says so.
// True when the backup was restored; *row follows the restored file's row.
bool RestoreRow(HWND dialog, HWND list, int* row) {
  const std::string path = RowPath(list, *row);
  std::string name;
  if (Backup_TargetExists(path.c_str(), &name)) {
    const std::string question =
        "The entry \"" + name +
        "\" is in the uninstall list now. Restoring the backup replaces it: values "
        "and subkeys the backup does not hold are removed.\r\n\r\nThe entry as it is "
        "now will be backed up first. Restore?";
    if (MessageBoxA(dialog, question.c_str(), "Restore Backup", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
  }
  const EntryRestoreResult result = Backup_RestoreEntry(path.c_str());
  if (result.existed) {
    // A backup made before a restore that then failed is listed too: the user's files are never hidden.
    for (int r = ListView_GetItemCount(list); r-- > 0;) DeleteRow(list, r);
    FillList(list);
    *row = -1;
    for (int r = ListView_GetItemCount(list); r-- > 0;)
      if (path == RowPath(list, r)) *row = r;
  }
  if (result.outcome == EntryRestore::kRestored) return true;
  MessageBoxA(dialog, RestoreFailure(result).c_str(), "Error", MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace

int CALLBACK BackupDlg_SortList(LPARAM first, LPARAM second, LPARAM) {
  FILETIME a = {}, b = {};
  CreationTime(reinterpret_cast<const char*>(first), &a);
  CreationTime(reinterpret_cast<const char*>(second), &b);
  return CompareFileTime(&b, &a);
}

void BackupDlg_DeleteBackup(HWND dialog) {
  HWND list = BackupList(dialog);
  const int row = SelectedRow(list);
  if (row < 0) return;
  // A leftover set holds the user's own files, moved off the disk: say so before they go for good.
  const char* question =
      IsLeftoverSet(RowPath(list, row))
          ? "Are you sure you want to delete the selected leftovers? They hold files and settings "
            "moved from your disk, which cannot be restored afterwards."
      : IsTrace(RowPath(list, row))
          ? "Are you sure you want to delete the selected trace? The leftover search will no longer know "
            "what its installer created."
          : "Are you sure you want to delete selected backup file?";
  if (MessageBoxA(dialog, question, "Confirm Delete", kQuestion) != IDYES) return;
  DeleteFileAndRow(dialog, list, row);
}

void BackupDlg_RestoreBackup(HWND dialog) {
  HWND list = BackupList(dialog);
  const int row = SelectedRow(list);
  if (row < 0 || IsTrace(RowPath(list, row))) return;
  if (IsLeftoverSet(RowPath(list, row))) {
    RestoreLeftoverSet(dialog, list, row);
    return;
  }
  int restoredRow = row;
  if (!RestoreRow(dialog, list, &restoredRow)) return;
  if (MessageBoxA(dialog, "Restored successfuly. Delete backup file?", "Restore Finished", kQuestion) ==
          IDYES &&
      restoredRow >= 0)
    DeleteFileAndRow(dialog, list, restoredRow);
}

INT_PTR CALLBACK BackupDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return BackupDlg_OnInitDlg(dialog);
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) {
        anchors.OnSize(dialog, LOWORD(lParam), HIWORD(lParam));
        SizeColumns(BackupList(dialog));
      }
      return TRUE;
    case WM_GETMINMAXINFO:
      anchors.OnGetMinMaxInfo(dialog, reinterpret_cast<MINMAXINFO*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, lParam)) {
        case IDC_BACKUP_RESTORE:
          BackupDlg_RestoreBackup(dialog);
          return TRUE;
        case IDC_BACKUP_DELETE:
          BackupDlg_DeleteBackup(dialog);
          return TRUE;
        case IDC_BACKUP_EXPORT:
          BackupDlg_ExportBackup(dialog);
          return TRUE;
        case IDCANCEL:  // Close and the title bar's close box
          Close(dialog);
          return TRUE;
      }
      break;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->idFrom == IDC_BACKUP_LIST &&
          reinterpret_cast<NMHDR*>(lParam)->code == LVN_ITEMCHANGED) {
        BackupDlg_UpdateExport(dialog);
        EnableWindow(GetDlgItem(dialog, IDC_BACKUP_RESTORE), TRUE);
        UpdateTraceButtons(dialog);
      }
      break;
  }
  return FALSE;
}

INT_PTR GUI_Backups(HWND owner) {
  return DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_BACKUPS), owner, BackupDlg_Proc, 0);
}
