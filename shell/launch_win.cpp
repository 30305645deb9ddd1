// Starting documents, links and command lines through the shell, with failures shown in the error
// dialog. Which part of a command line is the program is decided by launch_command.cpp; here it
// meets the real file system and the executable search.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "catalogue/native_view_win.h"
#include "shell/launch_win.h"
#include "shell/error_dialog_win.h"
#include "shell/app_globals_win.h"

namespace {

// The questions only ask the file system, so the 64-bit view may switch redirection off around them.
DWORD Attributes(const std::string& path, FileView view) {
  const FileViewScope scope(view);
  return GetFileAttributesA(path.c_str());
}

// The executable search as the suspicious-entry analysis does it (application directory, current
// directory, system directories, PATH; ".exe" added when the name has no extension).
bool SearchExecutable(const std::string& name, std::string* fullPath, FileView view) {
  char found[kLaunchBufSize];
  DWORD length;
  {
    const FileViewScope scope(view);
    length = SearchPathA(nullptr, name.c_str(), ".exe", sizeof found, found, nullptr);
  }
  if (length == 0 || length >= sizeof found) return false;
  *fullPath = found;
  return true;
}

long ResultCode(HINSTANCE result) { return static_cast<long>(reinterpret_cast<INT_PTR>(result)); }

}  // namespace

std::string SystemMsiExec() {
  char folder[MAX_PATH] = "";
  const UINT length = GetSystemDirectoryA(folder, sizeof folder);
  return length > 0 && length < sizeof folder ? std::string(folder, length) + "\\msiexec.exe" : std::string();
}

LaunchFileSystem Launch_FileSystem(FileView view) {
  return {[view](const std::string& path) { return Attributes(path, view) != INVALID_FILE_ATTRIBUTES; },
          [view](const std::string& name, std::string* fullPath) {
            return SearchExecutable(name, fullPath, view);
          },
          [view](const std::string& path) {
            const DWORD attributes = Attributes(path, view);
            return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
          },
          SystemMsiExec()};
}

LaunchTarget Launch_FindTarget(const char* commandLine, FileView view) {
  return FindLaunchTarget(commandLine ? commandLine : "", Launch_FileSystem(view));
}

int executeCommand(const char* commandLine, FileView view) {
  const LaunchTarget target = Launch_FindTarget(commandLine, view);
  if (target.error) return static_cast<int>(target.error);
  // The shell loads libraries while it starts a program: the path is rewritten for the view rather
  // than redirection switched off.
  const std::string program = FileView_Path(target.program, view);
  return static_cast<int>(ResultCode(
      ShellExecuteA(nullptr, nullptr, program.c_str(), target.arguments.c_str(), nullptr, SW_SHOW)));
}

int GUI_StringExecute(const char* commandLine, FileView view) {
  const int result = executeCommand(commandLine, view);
  if (result > 32) return 1;
  GUI_Error(hWndMain, "Couldn't execute command %s\r\nThe following error(s) occured:\r\n%s",
            commandLine ? commandLine : "", GetShellExecuteErrorString(result));
  return 0;
}

int GUI_ShellExecute(const char* file, const char* parameters, const char* directory) {
  const long result = ResultCode(ShellExecuteA(nullptr, nullptr, file, parameters, directory, SW_SHOW));
  if (result > 32) return 1;
  GUI_Error(hWndMain, "Couldn't open document %s\r\nThe following error(s) occured:\r\n%s", file ? file : "",
            GetShellExecuteErrorString(result));
  return 0;
}
