/*
 * Maps command ids to handlers through a constant table and runs the matching handler between
 * ListWatch_Hold and ListWatch_Release. A selection change stores the list's selection in
 * nCurrentSelection, tells the details panel and the support links, then enables or grays the
 * three selection commands. Descriptions come from command_texts and are withheld while their
 * condition fails. The conditions read nCurrentSelection and the support links' availability, so
 * both reflect the last selection change.
 */
#include "app/commands_win.h"

#include "backup/backup_manager_win.h"
#include "backup/entry_editor_win.h"
#include "catalogue/uninstall_list_win.h"
#include "reports/database_report_win.h"
#include "reports/print_win.h"
#include "reports/simple_report_win.h"
#include "reports/web_report_win.h"
#include "resources/resource.h"
#include "app/command_texts.h"
#include "app/list_watch_win.h"
#include "shell/error_dialog_win.h"
#include "app/main_window_win.h"
#include "shell/uninstall_listview_win.h"
#include "taskpane/details_page_win.h"
#include "taskpane/support_links_win.h"
#include "taskpane/taskpane_win.h"
#include "workflows/delete_from_list_win.h"
#include "workflows/leftovers_dialog_win.h"
#include "workflows/trace_window_win.h"
#include "workflows/uninstall_wizard_win.h"

namespace {

using CommandHandler = void (*)();

// A row of the command table: the id and a plain function pointer. Captureless lambdas convert to
// it, so the handlers that pass hWndMain read that global when they run, not when the table is
// built.
struct Command {
  unsigned short id;
  CommandHandler run;
};

// The one command table: each id and the feature that owns it.
constexpr Command kCommands[] = {
    {CMD_UNINSTALL_APPLICATION, [] { GUI_UninstallApplication(hWndMain); }},
    {CMD_DELETE_FROM_LIST, [] { GUI_DeleteFromListOfferUninstall(hWndMain); }},
    {CMD_PRINT, [] { GUI_Print(); }},
    {CMD_HELP_ON_APPLICATION, SupportLinks_ExecHelpLink},
    {CMD_APPLICATION_SUPPORT, SupportLinks_ExecOnlineSupport},
    {CMD_APPLICATION_README, SupportLinks_ExecReadme},
    {CMD_HELP_TOPICS, [] { GUI_HelpTopics(); }},
    {CMD_SIMPLE_REPORT, [] { SimpleReport(hWndMain); }},
    {CMD_WEB_REPORT, [] { GUI_SaveWebReport(); }},
    {CMD_DATABASE_REPORT, [] { GUI_SaveDatabaseReport(); }},
    {CMD_EXIT, [] { DestroyWindow(hWndMain); }},
    {CMD_SEARCH_PANEL, [] { TaskPane_ActivatePage(CMD_SEARCH_PANEL); }},
    {CMD_DETAILS_PANEL, [] { TaskPane_ActivatePage(CMD_DETAILS_PANEL); }},
    {CMD_REFRESH_LIST, [] { UninstallList_RefreshItems(); }},
    {CMD_ABOUT, [] { GUI_About(hWndMain); }},
    {CMD_BACKUPS, [] { GUI_Backups(hWndMain); }},
    {CMD_LARGE_ICONS, [] { UninstallList_SetStyle(LVS_ICON); }},
    {CMD_SMALL_ICONS, [] { UninstallList_SetStyle(LVS_LIST); }},
    {CMD_NEW_UNINSTALL_ENTRY, [] { GUI_NewUninstallEntry(hWndMain); }},
    {CMD_EDIT_UNINSTALL_ENTRY, [] { GUI_EditUninstallEntry(hWndMain); }},
    {CMD_FIND_LEFTOVERS, [] { GUI_FindLeftovers(hWndMain); }},
    {CMD_DETAILS_VIEW, [] { UninstallList_SetStyle(LVS_REPORT); }},
    {CMD_INSTALL_AND_TRACE, [] { GUI_InstallAndTrace(hWndMain); }},
};

// Whether the selected program has a help link, support page or readme (as the support links kept
// them at the last selection change).
bool HelpLinkAvailable() { return SupportLinks_IsHelpLinkAvailable() != 0; }
bool OnlineSupportAvailable() { return SupportLinks_IsOnlineSupportAvailable() != 0; }
bool ReadmeAvailable() { return SupportLinks_IsReadmeAvailable() != 0; }

// Decides whether a description shows. kSelection holds while nCurrentSelection is not -1, and the
// three link conditions ask the support links. The final return false covers a value outside the
// enumerators.
bool ConditionHolds(DescriptionCondition condition) {
  switch (condition) {
    case DescriptionCondition::kAlways:
      return true;
    case DescriptionCondition::kSelection:
      return nCurrentSelection != -1;
    case DescriptionCondition::kHelpLink:
      return HelpLinkAvailable();
    case DescriptionCondition::kOnlineSupport:
      return OnlineSupportAvailable();
    case DescriptionCondition::kReadme:
      return ReadmeAvailable();
  }
  return false;
}

}  // namespace

// code plays no part: the id alone picks the row. The result is 0 when no row matches, 803
// included.
int GUI_OnCommand(unsigned short id, unsigned short code) {
  for (const Command& command : kCommands) {
    if (command.id != id) continue;
    // Whatever the command shows (the wizard, dialogs) has the list to itself until it returns.
    ListWatch_Hold();
    command.run();
    ListWatch_Release();
    // Every matched command, whatever it shows, runs between ListWatch_Hold and ListWatch_Release,
    // and the first match ends the search.
    return 1;
  }
  return 0;
}

void Context_SelectionChanged() {
  // The selection is stored before the panels and support links hear of the change; -1 means
  // nothing is selected.
  nCurrentSelection = UninstallList_GetWindowSel();
  DetailsPanel_SelectionChanged();
  SupportLinks_SelectionChanged();
  const bool selected = nCurrentSelection != -1;
  // 821 has no toolbar button; the toolbar ignores an id it does not hold.
  for (unsigned id : {CMD_UNINSTALL_APPLICATION, CMD_DELETE_FROM_LIST, CMD_FIND_LEFTOVERS}) {
    Selection_EnableCommand(id, selected);
  }
}

const char* GetCommandDescription(unsigned long id) {
  const CommandDescription* description = FindCommandDescription(id);
  if (!description || !ConditionHolds(description->condition)) return nullptr;
  return description->text;
}
