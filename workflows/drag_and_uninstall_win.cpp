/*
 * Turns a shortcut dropped on the program into an uninstall. The command line gives the shortcut,
 * the shortcut gives its target, and its file name gives the program name. FindApp copies the
 * list's rows into MatchEntry views, orders them by item id and lets the matcher choose. A found
 * item is selected and the uninstall wizard started for it; otherwise a message names the program.
 */
#include "workflows/drag_and_uninstall_win.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "shell/uninstall_list_rows_win.h"
#include "shell/app_globals_win.h"
#include "shell/uninstall_listview_win.h"
#include "workflows/app_matcher.h"
#include "shell/shortcut_info_win.h"
#include "workflows/shortcut_name.h"
#include "workflows/uninstall_wizard_win.h"

namespace {

constexpr const char* kNotFoundCaption = "Application not found.";

}  // namespace

int FindApp(const char* targetPath, const char* programName) {
  // Icon files take part in the match; rows not drawn yet have theirs looked up now.
  UninstallList_ResolveIcons();
  std::vector<MatchEntry> entries;
  // A negative count reserves nothing.
  entries.reserve(static_cast<std::size_t>(std::max(nNumApps, 0)));
  for (int i = 0; i < nNumApps; ++i) {
    const UninstallItem* item = UninstallList_GetSortedItem(i);
    if (!item) continue;
    entries.push_back({item->tcsDisplayName, item->tcsUninstallString, item->tcsInstallLocation,
                       item->tcsIconPath, item->nItemId});
  }
  // The list is kept in name order; candidates are weighed in the order of item ids.
  std::sort(entries.begin(), entries.end(),
            [](const MatchEntry& a, const MatchEntry& b) { return a.itemId < b.itemId; });
  // Because the entries are in id order and the matcher's sort is stable, an equal best score goes
  // to the lowest item id.
  return FindAppAmong(entries, targetPath, programName);
}

void DragAndUninstall(const char* commandLine) {
  char shortcutPath[kShortcutPathSize];
  // If the command line names no shortcut, or the shortcut cannot be read, the feature ends
  // without a word.
  if (!ParseShortcutName(commandLine, shortcutPath)) return;
  char targetPath[kShortcutPathSize];
  if (!ParseShortcutInfo(shortcutPath, targetPath)) return;

  const std::string programName = ShortcutProgramName(shortcutPath);
  const int itemId = FindApp(targetPath, programName.c_str());
  if (itemId != -1) {
    UninstallList_SetWindowSel(itemId);
    GUI_UninstallApplication(hWndMain);
    return;
  }
  MessageBoxA(nullptr, AppNotFoundMessage(programName).c_str(), kNotFoundCaption, MB_OK | MB_ICONEXCLAMATION);
}
