/*
 * Connects the backup manager's export button and the .reg twins to reg_file_win.h. The selected
 * row's item data holds its backup path. That path decides whether the button is enabled, gives
 * the suggested file name and is passed to RegFile_Export. A deleted backup's twin is found from
 * the backup's path alone.
 */
#include "backup/backup_export_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "backup/reg_file_win.h"
#include "resources/resource.h"

namespace {

constexpr DWORD kFileNameSize = 1024;

// The path copy the selected row holds; null when nothing is selected.
const char* SelectedPath(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_BACKUP_LIST);
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  // No selected row (index -1) and a failed item query both give null.
  if (item.iItem < 0 || !SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<const char*>(item.lParam);
}

// The backup's own name with ".reg": "backup0003.reg", "leftovers0001.reg".
std::string SuggestedName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return RegFile_TwinPath(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

void BackupDlg_UpdateExport(HWND dialog) {
  const char* path = SelectedPath(dialog);
  EnableWindow(GetDlgItem(dialog, IDC_BACKUP_EXPORT), path && RegFile_HasRegistryItems(path));
}

void BackupDlg_ExportBackup(HWND dialog) {
  const char* selected = SelectedPath(dialog);
  if (!selected || !RegFile_HasRegistryItems(selected)) return;
  // Copied into a string before the modal save dialog, so the steps that follow no longer use the
  // row's pointer.
  const std::string path = selected;
  std::vector<char> fileName(kFileNameSize, '\0');
  const std::string suggested = SuggestedName(path);
  // A suggestion that would not fit together with its NUL is left out, and the dialog opens with
  // an empty name; the zero-filled buffer supplies the terminator.
  if (suggested.size() < fileName.size()) suggested.copy(fileName.data(), suggested.size());
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = "Registration Files (*.reg)\0*.reg\0All Files (*.*)\0*.*\0";
  ofn.lpstrFile = fileName.data();
  ofn.nMaxFile = kFileNameSize;
  ofn.lpstrTitle = "Export .reg";
  ofn.lpstrDefExt = "reg";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetSaveFileNameA(&ofn)) return;
  std::string why;
  if (RegFile_Export(path, fileName.data(), &why) != RegExport::Done)
    MessageBoxA(dialog, ("Failed to export the backup.\r\n\r\n" + why).c_str(), "Error",
                MB_OK | MB_ICONERROR);
}

void BackupDlg_DeleteTwin(HWND dialog, const char* backupPath) {
  if (!backupPath) return;
  const std::string twin = RegFile_TwinPath(backupPath);
  // A twin that was deleted or was never there needs no message; only a twin that still exists
  // after a failed delete is reported.
  if (DeleteFileA(twin.c_str()) || GetFileAttributesA(twin.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  MessageBoxA(dialog, ("The backup file was deleted, but its .reg file could not be:\r\n" + twin).c_str(),
              "Error", MB_OK | MB_ICONERROR);
}
