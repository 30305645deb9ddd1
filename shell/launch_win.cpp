// Starting documents, links and command lines through the shell, with failures shown in the error
// dialog. Which part of a command line is the program is decided by launch_command.cpp; here it
// meets the real file system and the executable search.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "shell/launch_win.h"
#include "shell/error_dialog_win.h"
#include "shell/app_globals_win.h"

namespace {

bool PathExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The executable search as the suspicious-entry analysis does it (application directory, current
// directory, system directories, PATH; ".exe" added when the name has no extension).
bool SearchExecutable(const std::string& name, std::string* fullPath) {
  char found[kLaunchBufSize];
  const DWORD length = SearchPathA(nullptr, name.c_str(), ".exe", sizeof found, found, nullptr);
  if (length == 0 || length >= sizeof found) return false;
  *fullPath = found;
  return true;
}

long ResultCode(HINSTANCE result) { return static_cast<long>(reinterpret_cast<INT_PTR>(result)); }

}  // namespace

LaunchTarget Launch_FindTarget(const char* commandLine) {
  return FindLaunchTarget(commandLine ? commandLine : "", {PathExists, SearchExecutable, IsFolder});
}

int executeCommand(const char* commandLine) {
  const LaunchTarget target = Launch_FindTarget(commandLine);
  if (target.error) return static_cast<int>(target.error);
  return static_cast<int>(ResultCode(
      ShellExecuteA(nullptr, nullptr, target.program.c_str(), target.arguments.c_str(), nullptr, SW_SHOW)));
}

int GUI_StringExecute(const char* commandLine) {
  const int result = executeCommand(commandLine);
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
