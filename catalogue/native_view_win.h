// The file system an uninstall entry's paths are meant for. An entry of the machine's 64-bit view
// (kSourceMachine64) names 64-bit places: its texts are expanded with the 64-bit values of the
// variables, and its files are reached in the 64-bit system folder, for the missing-uninstaller check,
// the icon and the launch alike (native_view.h says why). Every other entry, and every entry on a
// Windows without WOW64, is read as the process sees the machine.
#pragma once

#include <windows.h>

#include <string>

#include "catalogue/native_view.h"

// Native for an entry of the machine's 64-bit view, Process for every other.
FileView FileView_OfSource(int source);

// Whether the view differs from the process's at all: a Native view in a process under WOW64.
bool FileView_IsRedirected(FileView view);

// The path by which this process reaches the file the view means (System32 -> Sysnative), for calls
// that take a path and may load libraries while they work (starting a program, extracting an icon).
std::string FileView_Path(const std::string& path, FileView view);

// The name by which a program of the view reaches the file this process reached at `path` (a file
// the user chose in this process's Open dialog). In a redirected view, a file the system says lies in
// the Windows folder is named as the system names it, so a path the redirection turned aside names
// the file it reached (System32 -> SysWOW64, Sysnative -> System32; the folders WOW64 leaves alone
// keep their name). Every other path, and one whose file cannot be opened, comes back as given.
std::string FileView_Name(const std::string& path, FileView view);

// A text of the entry as its view hands it to the platform's expansion: the 64-bit view swaps the
// WOW64 variables for their 64-bit twins (ReferencesFor64BitView).
std::string FileView_References(const char* text, FileView view);

// File system redirection switched off for the calling thread while it lives, in a redirected view:
// for calls that only ask the file system (attributes, the executable search) and load no library.
class FileViewScope {
 public:
  explicit FileViewScope(FileView view);
  ~FileViewScope();
  FileViewScope(const FileViewScope&) = delete;
  FileViewScope& operator=(const FileViewScope&) = delete;

 private:
  bool disabled_ = false;
  void* previous_ = nullptr;
};
