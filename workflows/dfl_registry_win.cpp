#include "workflows/dfl_registry_win.h"

#include "catalogue/registry_hold_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"

namespace {

constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;

// Opens the source's uninstall key; the source's root and view in *root.
LONG OpenUninstallKey(int source, REGSAM access, RegRoot* root, RegKey* uninstall) {
  *root = UninstallSource_RegRoot(source);
  if (!root->key) return ERROR_FILE_NOT_FOUND;
  return registryApi.openKey(root->key, Text_Wide(UninstallSource_Path(source)).c_str(), 0,
                             access | root->view, uninstall->receive());
}

DflResult Outcome(DflOutcome outcome) {
  DflResult result;
  result.outcome = outcome;
  return result;
}

}  // namespace

LONG DFL_HoldEntry(const char* keyName, int source, HeldKey* held) {
  RegRoot root;
  RegKey uninstall;
  const LONG opened = OpenUninstallKey(source, KEY_READ, &root, &uninstall);
  if (opened != ERROR_SUCCESS) return opened;
  return RegHold_Read(uninstall, Text_Wide(keyName), root.view, held);
}

DflResult DFL_DeleteHeld(const char* keyName, int source, LONG holdStatus, HeldKey* held) {
  RegRoot root;
  RegKey uninstall;
  if (OpenUninstallKey(source, kReadWrite, &root, &uninstall) != ERROR_SUCCESS)
    return Outcome(DflOutcome::kNotDeleted);
  const REGSAM view = root.view;
  // The whole entry is held before the first delete, and every key of it must open for deletion: an
  // entry that can't be read whole, or has a key that may not be changed, is not touched at all.
  DflResult result;
  if (holdStatus == ERROR_FILE_NOT_FOUND) {
    result.outcome = DflOutcome::kAlreadyGone;
  } else if (holdStatus != ERROR_SUCCESS) {
    result.outcome = DflOutcome::kNotDeleted;
    result.refusedKey = keyName;
  } else if (const std::wstring refused = RegHold_FindUndeletable(uninstall, *held, view); !refused.empty()) {
    result.outcome = DflOutcome::kNotDeleted;
    result.refusedKey = Text_Narrow(refused);
  } else if (RegHold_Delete(uninstall, held, view)) {
    // Gone: by this call, or by someone else before it removed anything (nothing to put back then).
    result.outcome = RegHold_AnyDeleted(*held) ? DflOutcome::kDeleted : DflOutcome::kAlreadyGone;
  } else {
    // Refused part-way: put back exactly what this call removed, so the entry keeps its name and
    // command (and with them its place in the list) while the user is told it could not be removed.
    const std::vector<std::wstring> lost = RegHold_Restore(uninstall, *held, view);
    result.outcome = lost.empty() ? DflOutcome::kPutBack : DflOutcome::kPartlyLost;
    for (const std::wstring& path : lost) result.notPutBack.push_back(Text_Narrow(path));
  }
  return result;
}

DflResult DFL_DeleteEntry(const char* keyName, int source) {
  HeldKey held;
  const LONG status = DFL_HoldEntry(keyName, source, &held);
  return DFL_DeleteHeld(keyName, source, status, &held);
}

int DFL_DeleteRegKey(const char* keyName, int source) {
  return DFL_DeleteEntry(keyName, source).outcome == DflOutcome::kDeleted &&
         DFL_IsRegkeyDeleted(keyName, source);
}

int DFL_IsRegkeyDeleted(const char* keyName, int source) {
  if (!UninstallSource_Available(source)) return 1;
  RegRoot root;
  RegKey uninstall;
  LONG status = OpenUninstallKey(source, KEY_READ, &root, &uninstall);
  if (status == ERROR_SUCCESS) {
    // Opened in two steps, as the entry is held and deleted.
    RegKey entry;
    status =
        registryApi.openKey(uninstall, Text_Wide(keyName).c_str(), 0, KEY_READ | root.view, entry.receive());
  }
  return status == ERROR_FILE_NOT_FOUND;
}
