/*
 * Keeps the selected program's install location and three support links in fixed buffers,
 * refreshed by SupportLinks_SelectionChanged, which also enables or grays each command. The Exec
 * functions open a non-empty link through GUI_ShellExecute with the install location as working
 * directory; the Is functions report whether a link is non-empty.
 */
#include "taskpane/support_links_win.h"

#include <windows.h>

#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"
#include "shell/launch_win.h"
#include "shell/selection_win.h"
#include "shell/uninstall_listview_win.h"

char global_HelpLink[kSupportLinkSize];
char global_OnlineSupport[kSupportLinkSize];
char global_Readme[kSupportLinkSize];
char global_WorkingDirectory[kSupportLinkSize];

namespace {

struct SupportCommand {
  int id;
  const char* text;
};

// An empty link, meaning none or one too long, opens nothing.
void Open(const char* link) {
  if (!link[0]) return;
  GUI_ShellExecute(link, nullptr, global_WorkingDirectory);
}

}  // namespace

// Without a selection, or with an id that finds no item, every buffer is emptied and all three
// commands are grayed.
void SupportLinks_SelectionChanged() {
  const int itemId = UninstallList_GetWindowSel();
  const UninstallItem* item = itemId != -1 ? UninstallList_GetItem(itemId) : nullptr;
  CopySupportLink(global_WorkingDirectory, item ? item->tcsInstallLocation : nullptr);
  CopySupportLink(global_HelpLink, item ? item->tcsHelpLink : nullptr);
  CopySupportLink(global_OnlineSupport, item ? item->tcsURLInfoAbout : nullptr);
  CopySupportLink(global_Readme, item ? item->tcsReadme : nullptr);
  const SupportCommand commands[] = {{CMD_HELP_ON_APPLICATION, global_HelpLink},
                                     {CMD_APPLICATION_SUPPORT, global_OnlineSupport},
                                     {CMD_APPLICATION_README, global_Readme}};
  // A command is enabled exactly when its link is non-empty.
  for (const SupportCommand& c : commands) Selection_EnableCommand(c.id, c.text[0] != '\0');
}

void SupportLinks_ExecHelpLink() { Open(global_HelpLink); }
void SupportLinks_ExecOnlineSupport() { Open(global_OnlineSupport); }
void SupportLinks_ExecReadme() { Open(global_Readme); }

int SupportLinks_IsHelpLinkAvailable() { return global_HelpLink[0] != '\0'; }
int SupportLinks_IsOnlineSupportAvailable() { return global_OnlineSupport[0] != '\0'; }
int SupportLinks_IsReadmeAvailable() { return global_Readme[0] != '\0'; }
