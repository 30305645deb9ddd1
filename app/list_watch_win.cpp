#include "app/list_watch_win.h"

#include "app/list_watch_pacing.h"
#include "catalogue/registry_win.h"
#include "catalogue/uninstall_list_win.h"
#include "catalogue/uninstall_source_win.h"
#include "shell/app_globals_win.h"

void (*pfnListWatchRefreshed)() = nullptr;

namespace {

constexpr DWORD kWatchedChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;

struct WatchedKey {
  RegKey key;              // null while the key does not exist (or is not watched)
  HANDLE event = nullptr;  // auto-reset; signalled by the registry on a change below the key
};

WatchedKey watched[kUninstallSourceCount];
HWND timerWindow = nullptr;
int holds = 0;
ListWatchPacing pacing;

// Opens the source's key and asks to hear of every change below it. False when the key does not exist
// (yet) or cannot be watched.
bool Arm(int source, WatchedKey& w) {
  if (!w.key && UninstallSource_OpenKey(source, nullptr, KEY_NOTIFY, w.key.receive()) != ERROR_SUCCESS) {
    w.key.release();  // nothing was opened
    return false;
  }
  if (RegNotifyChangeKeyValue(w.key, TRUE, kWatchedChanges, w.event, TRUE) != ERROR_SUCCESS) {
    w.key.reset();  // deleted since it was opened: looked for again at the next tick
    return false;
  }
  return true;
}

bool Held() { return holds > 0 || !hWndMain || !IsWindowEnabled(hWndMain); }

}  // namespace

void ListWatch_Start(HWND window) {
  ListWatch_Stop();
  pacing = ListWatchPacing();
  for (int source = 0; source < kUninstallSourceCount; ++source) {
    if (!UninstallSource_Available(source)) continue;
    WatchedKey& w = watched[source];
    w.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (w.event) Arm(source, w);
  }
  if (window && SetTimer(window, kListWatchTimerId, kListWatchIntervalMs, nullptr)) timerWindow = window;
}

void ListWatch_Stop() {
  if (timerWindow && IsWindow(timerWindow)) KillTimer(timerWindow, kListWatchTimerId);
  timerWindow = nullptr;
  for (WatchedKey& w : watched) {
    w.key.reset();
    if (w.event) CloseHandle(w.event);
    w.event = nullptr;
  }
  holds = 0;
}

void ListWatch_OnTimer() {
  for (int source = 0; source < kUninstallSourceCount; ++source) {
    WatchedKey& w = watched[source];
    if (!w.event) continue;
    if (!w.key) {
      // A key that did not exist: once it does, whatever it holds is new.
      if (Arm(source, w)) pacing.NoteChange();
    } else if (WaitForSingleObject(w.event, 0) == WAIT_OBJECT_0) {
      pacing.NoteChange();
      Arm(source, w);
    }
  }
  const DWORD now = GetTickCount();
  if (!pacing.RefreshDue(now, Held())) return;
  pacing.NoteRefresh(now);
  UninstallList_RefreshItems();
  if (pfnListWatchRefreshed) pfnListWatchRefreshed();
}

void ListWatch_Hold() { ++holds; }

void ListWatch_Release() {
  if (holds > 0) --holds;
}
