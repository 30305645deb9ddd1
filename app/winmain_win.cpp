// The program's entry point: keeps the module instance, then either runs what a command line asks for
// (a report, report_command_line_win.h; leftovers, leftovers_command_line_win.h; a removal or a
// restore, removal_command_line_win.h; a backup as a .reg file, export_command_line_win.h; a traced
// install, trace_command_line_win.h) or the main window.
#include <windows.h>

#include "app/caller_layer_win.h"
#include "app/export_command_line_win.h"
#include "app/leftover_restore_guard_win.h"
#include "app/leftovers_command_line_win.h"
#include "app/main_window_win.h"
#include "app/removal_command_line_win.h"
#include "app/report_command_line.h"
#include "app/trace_command_line_win.h"
#include "app/report_command_line_win.h"
#include "shell/system_library_win.h"
#ifdef REVEREZAVIV_TEST_REGISTRY_HOOK
#include "app/test_registry_hook_win.h"
#endif

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  System_RestrictDllSearch();
  CallerLayer_Restore();
  global_hInstance = instance;
#ifdef REVEREZAVIV_TEST_REGISTRY_HOOK
  // Only in the test copy (ReverezavivTest.exe). A test hook that names no scratch tree must not fall
  // back to the machine's registry.
  const TestRegistryHook hook = TestRegistryHook_Apply();
  if (hook == TestRegistryHook::Refused) return kReportExitFailed;
  if (hook == TestRegistryHook::Remapped) LeftoversCommandLine_ApplyTestBackups();
#endif
  // Leftover sets take and put back only what the leftover rules could offer, in the window and on
  // every command line alike.
  LeftoverRestoreGuard_Register();
  // Before the reports, which take every other command line that starts with a switch. A lone /? is
  // the help of every verb.
  if (RemovalCommandLine_Is(commandLine)) return RemovalCommandLine_Run(commandLine);
  if (TraceCommandLine_Is(commandLine)) return TraceCommandLine_Run(commandLine);
  if (LeftoversCommandLine_Is(commandLine)) return LeftoversCommandLine_Run(commandLine);
  if (ExportCommandLine_Is(commandLine)) return ExportCommandLine_Run(commandLine);
  if (ReportCommandLine_Is(commandLine)) return ReportCommandLine_Run(commandLine);
  GUI_Run(showCommand, commandLine);
  return 0;
}
