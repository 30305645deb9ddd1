// The uninstaller of the demo catalogue's programs, copied into each program's folder (under various
// names) so that a person trying the uninstall wizard meets a real uninstaller:
//
//   demo_uninstall.exe [/key=<KeyName>] [/user | /view64] [/quiet] [/leavefiles] [<installation log>]
//
// Without /key= it serves the entry whose install location is its own folder, wherever it is
// registered; /key= names an entry of the machine's uninstall key, or with /user of the current
// user's, with /view64 of the machine's 64-bit view. It asks before it removes anything, removes the
// program's files and its registry data, and says how it went. A log file argument that is missing
// stops it, as log-driven uninstallers do when their program is gone.
// /quiet asks nothing and shows nothing; the exit code tells the result instead.
#include <windows.h>

#include <string>

#include "demo/demo_entry_win.h"

namespace {

enum ExitCode { kRemoved = 0, kNoEntry = 1, kNoLog = 2, kNotRemoved = 3, kDeclined = 4 };

std::string OwnPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

int Say(const DemoUninstallOptions& options, const std::string& caption, const std::string& text, UINT type) {
  if (options.quiet) return IDYES;
  return MessageBoxA(nullptr, text.c_str(), caption.c_str(), type | MB_SETFOREGROUND);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  DemoUninstallOptions options = DemoUninstall_ParseCommandLine(GetCommandLineA());
  std::string self = OwnPath();
  std::string folder = DemoEntry_FolderOf(self);

  if (!options.logFile.empty() && GetFileAttributesA(options.logFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Say(options, "Uninstall",
        "The installation log file could not be opened:\n\n" + options.logFile +
            "\n\nThe program may already have been removed.",
        MB_OK | MB_ICONERROR);
    return kNoLog;
  }

  DemoEntry entry;
  bool found = options.keyName.empty() ? DemoEntry_FindByFolder(folder, &entry)
                                       : DemoEntry_Read(options.keyName, &entry, options.place);
  if (!found) {
    Say(options, "Uninstall",
        "The uninstall information of this program could not be found.\n\nIt may already have been removed.",
        MB_OK | MB_ICONERROR);
    return kNoEntry;
  }

  std::string caption = entry.displayName + " Uninstall";
  if (Say(options, caption, "Do you want to remove " + entry.displayName + " and all of its components?",
          MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return kDeclined;
  }

  // With /leavefiles no file counts as the uninstaller's own folder's, so only the registry goes.
  if (!DemoEntry_Remove(entry, options.leaveFiles ? std::string() : self)) {
    Say(options, caption, entry.displayName + " could not be removed completely.", MB_OK | MB_ICONWARNING);
    return kNotRemoved;
  }
  if (!options.leaveFiles && DemoEntry_SameFolder(entry.installLocation, folder)) {
    // The running uninstaller cannot delete itself; it and the emptied folder go at the next start.
    MoveFileExA(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    MoveFileExA(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  Say(options, caption, entry.displayName + " was successfully removed from your computer.",
      MB_OK | MB_ICONINFORMATION);
  return kRemoved;
}
