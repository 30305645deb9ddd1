// The uninstall command analysis against the real file system.
#include <windows.h>

#include <cstring>

#include "catalogue/uninstall_command.h"

// The ANSI file calls take paths of fewer than MAX_PATH characters; a longer name from the registry
// names no file they can reach, and is not handed to them.
static bool FitsAnsiPath(const char* name) { return std::strlen(name) < MAX_PATH; }

int ExistsShortName(const char* name) {
  if (!FitsAnsiPath(name)) return 0;
  char found[MAX_PATH];
  // A result larger than the buffer still means the file was found.
  return SearchPathA(nullptr, name, ".exe", MAX_PATH, found, nullptr) != 0;
}

int ExistsFullPath(const char* path) {
  return FitsAnsiPath(path) && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

namespace {
bool ProbeFullPath(const char* path, void*) { return ExistsFullPath(path) != 0; }
bool ProbeShortName(const char* name, void*) { return ExistsShortName(name) != 0; }
const FileProbe kRealFiles = {ProbeFullPath, ProbeShortName, nullptr};
}  // namespace

int IsAnyFileMissing() { return IsAnyFileMissingWith(kRealFiles); }

int IsSuspiciousUninstallString(const char* text) { return AnalyseUninstallString(text, kRealFiles); }
