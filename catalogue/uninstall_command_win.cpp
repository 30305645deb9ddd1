// The uninstall command analysis against the real file system. An entry of the machine's 64-bit view
// is checked in the 64-bit file system (native_view_win.h): its uninstaller in System32 is the 64-bit
// system folder's, not the 32-bit one a process under WOW64 sees there.
#include <windows.h>

#include "catalogue/native_view_win.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_command.h"

// The ANSI file calls take paths of fewer than MAX_PATH characters (UTF-16 units); a longer name from
// the registry names no file they can reach, and is not handed to them.
int ExistsShortName(const char* name) {
  if (!Text_FitsAnsiPath(name)) return 0;
  char found[MAX_PATH];
  // A result larger than the buffer still means the file was found.
  return SearchPathA(nullptr, name, ".exe", MAX_PATH, found, nullptr) != 0;
}

int ExistsFullPath(const char* path) {
  return Text_FitsAnsiPath(path) && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

namespace {
bool ProbeFullPath(const char* path, void*) { return ExistsFullPath(path) != 0; }
bool ProbeShortName(const char* name, void*) { return ExistsShortName(name) != 0; }
const FileProbe kRealFiles = {ProbeFullPath, ProbeShortName, nullptr};
}  // namespace

int IsAnyFileMissing() { return IsAnyFileMissingWith(kRealFiles); }

int IsSuspiciousUninstallString(const char* text) { return AnalyseUninstallString(text, kRealFiles); }

int IsSuspiciousUninstallString(const char* text, FileView view) {
  // The probes only ask the file system: safe with redirection switched off.
  const FileViewScope scope(view);
  return AnalyseUninstallString(text, kRealFiles);
}
