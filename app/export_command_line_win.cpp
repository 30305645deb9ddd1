/*
 * Runs an /export command line. Usage goes to standard output, or to a message box when there is
 * nowhere to write. A wrong command line puts its error and the usage on standard error. An export
 * calls RegFile_Export and turns its outcome into an exit code, putting the reason it gave on
 * standard error.
 */
#include "app/export_command_line_win.h"

#include <windows.h>

#include <string>

#include "app/console_messages_win.h"
#include "app/export_command_line.h"
#include "app/removal_command_line.h"
#include "backup/reg_file_win.h"

bool ExportCommandLine_Is(const char* commandLine) { return commandLine && IsExportCommandLine(commandLine); }

int ExportCommandLine_Run(const char* commandLine) {
  const ExportCommand command = ParseExportCommandLine(commandLine ? commandLine : "");
  switch (command.kind) {
    case ExportCommandKind::Usage:
      // The message box comes up only when ConsoleMessages_Out found no output to write to.
      if (!ConsoleMessages_Out(CommandLineUsage()))
        MessageBoxA(nullptr, CommandLineUsage().c_str(), "Vemo Reverezaviv 2006", MB_OK | MB_ICONINFORMATION);
      return kExportExitDone;
    case ExportCommandKind::Invalid:
      ConsoleMessages_Err("Reverezaviv: " + command.error + "\r\n\r\n" + CommandLineUsage());
      return kExportExitBadCommandLine;
    case ExportCommandKind::Export:
      break;
  }
  std::string why;
  switch (RegFile_Export(command.backup, command.target, &why)) {
    case RegExport::Done:
      ConsoleMessages_Out("Exported \"" + command.backup + "\" to \"" + command.target + "\".\r\n");
      return kExportExitDone;
    case RegExport::NoSuchBackup:
    // A backup that holds no registry items is reported with the same exit code as a missing one.
    case RegExport::NoRegistryItems:
      ConsoleMessages_Err("Reverezaviv: " + why + " Nothing was written.\r\n");
      return kExportExitNoSuchBackup;
    case RegExport::ReadFailed:
    case RegExport::WriteFailed:
      // The break leads to the shared failure exit below, which any outcome not returned above
      // also reaches.
      break;
  }
  ConsoleMessages_Err("Reverezaviv: " + why + " Nothing was written.\r\n");
  return kExportExitFailed;
}
