#include "workflows/dfl_registry_win.h"

#include "catalogue/registry_hold_win.h"
#include "catalogue/uninstall_source_win.h"

DflRegistryApi dflRegistry = {RegOpenKeyExA};

namespace {

constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;

std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

std::string Narrow(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0], length, nullptr, nullptr);
  narrow.resize(static_cast<std::size_t>(length - 1));
  return narrow;
}

DflResult Outcome(DflOutcome outcome) {
  DflResult result;
  result.outcome = outcome;
  return result;
}

}  // namespace

LONG DFL_HoldEntry(const char* keyName, int source, HeldKey* held) {
  if (!UninstallSource_Available(source)) return ERROR_FILE_NOT_FOUND;
  const REGSAM view = UninstallSource_View(source);
  HKEY uninstall = nullptr;
  const LONG opened = dflRegistry.openKey(UninstallSource_Root(source), UninstallSource_Path(source), 0,
                                          KEY_READ | view, &uninstall);
  if (opened != ERROR_SUCCESS) return opened;
  const LONG read = RegHold_Read(uninstall, Wide(keyName), view, held);
  RegCloseKey(uninstall);
  return read;
}

DflResult DFL_DeleteHeld(const char* keyName, int source, LONG holdStatus, HeldKey* held) {
  if (!UninstallSource_Available(source)) return Outcome(DflOutcome::kNotDeleted);
  const REGSAM view = UninstallSource_View(source);
  HKEY uninstall = nullptr;
  if (dflRegistry.openKey(UninstallSource_Root(source), UninstallSource_Path(source), 0, kReadWrite | view,
                          &uninstall) != ERROR_SUCCESS)
    return Outcome(DflOutcome::kNotDeleted);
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
    result.refusedKey = Narrow(refused);
  } else if (RegHold_Delete(uninstall, held, view)) {
    // Gone: by this call, or by someone else before it removed anything (nothing to put back then).
    result.outcome = RegHold_AnyDeleted(*held) ? DflOutcome::kDeleted : DflOutcome::kAlreadyGone;
  } else {
    // Refused part-way: put back exactly what this call removed, so the entry keeps its name and
    // command (and with them its place in the list) while the user is told it could not be removed.
    const std::vector<std::wstring> lost = RegHold_Restore(uninstall, *held, view);
    result.outcome = lost.empty() ? DflOutcome::kPutBack : DflOutcome::kPartlyLost;
    for (const std::wstring& path : lost) result.notPutBack.push_back(Narrow(path));
  }
  RegCloseKey(uninstall);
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

int DFL_DeleteRegSubkey(HKEY parent, const char* name, int source) {
  const REGSAM view = UninstallSource_View(source);
  HeldKey held;
  if (RegHold_Read(parent, Wide(name), view, &held) != ERROR_SUCCESS) return 0;
  RegHold_Delete(parent, &held, view);
  return held.deleted ? 1 : 0;
}

int DFL_IsRegkeyDeleted(const char* keyName, int source) {
  if (!UninstallSource_Available(source)) return 1;
  const REGSAM view = UninstallSource_View(source);
  HKEY uninstall = nullptr;
  LONG status = dflRegistry.openKey(UninstallSource_Root(source), UninstallSource_Path(source), 0,
                                    KEY_READ | view, &uninstall);
  if (status == ERROR_SUCCESS) {
    // Opened in two steps: the whole path may pass what one ANSI path takes.
    HKEY entry = nullptr;
    status = dflRegistry.openKey(uninstall, keyName, 0, KEY_READ | view, &entry);
    if (status == ERROR_SUCCESS) RegCloseKey(entry);
    RegCloseKey(uninstall);
  }
  return status == ERROR_FILE_NOT_FOUND;
}
