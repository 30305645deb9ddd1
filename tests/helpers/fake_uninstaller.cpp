// Stands in for a program's own uninstaller in the wizard tests: deletes the registry key named on
// its command line (a path below HKEY_CURRENT_USER, where the test's scratch registry lives, since a
// child process does not see the test's remapped HKEY_LOCAL_MACHINE) and exits.
#include <windows.h>
#include <shlwapi.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  std::string path = commandLine;
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  return SHDeleteKeyA(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS ? 0 : 1;
}
