/*
 * Holds the selection state the commands share, and sets a command's enabled state on the toolbar
 * and in the main menu, skipping each one while its handle is null.
 */
#include "shell/selection_win.h"

#include <windows.h>
#include <commctrl.h>

#include "shell/app_globals_win.h"

int nCurrentSelection = 0;
void (*pfnSelectionChanged)() = nullptr;

void Tb_EnableButton(int id, int enable) {
  if (!ui_hwndToolbar) return;
  SendMessageA(ui_hwndToolbar, TB_ENABLEBUTTON, id, MAKELPARAM(enable ? TRUE : FALSE, 0));
}

void Selection_EnableCommand(unsigned id, bool enabled) {
  Tb_EnableButton(static_cast<int>(id), enabled ? 1 : 0);
  if (!hMenuMain) return;
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE;
  info.fState = enabled ? MFS_ENABLED : MFS_GRAYED;  // grayed and disabled
  SetMenuItemInfoA(hMenuMain, id, FALSE, &info);
}
