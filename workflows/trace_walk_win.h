// The Windows side of recording an install (trace_record.h): the file system and the registry as the
// recorder walks them, the places it walks on this machine, and the snapshot file.
//
// Names and paths go through the wide calls and reach the recorder as UTF-8, whatever the process's
// code page; registry data is kept as the registry holds it (text as UTF-16LE), so a value can be put
// back byte for byte. Registry links are opened as links and never followed; folders are listed with
// the system's fast listing where it has one.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "workflows/trace_record.h"

class TraceDiskFolders : public TraceFolders {
 public:
  TraceListing List(const std::string& folder, std::vector<TraceFileItem>* items) override;
};

class TraceMachineRegistry : public TraceRegistry {
 public:
  std::unique_ptr<TraceKey> OpenPlace(int root, const std::string& path, bool* missing) override;
};

// The places of this machine: the machine's and the user's Software keys (both registry views where
// there are two) and the services key; Program Files (both), ProgramData, the user's roaming, local
// and local-low application data, the Start menus and desktops (all users' and the user's), the
// system folders (under WOW64 the 64-bit one as "<Windows>\Sysnative", the name a 32-bit program
// reaches it by), the fonts folder and Windows Installer's own folder. Left out: the temporary
// folders, the browser and thumbnail caches, the Recycle Bin, the folders where the system keeps its
// registry hives and logs, this program's own folder, backups and settings key, and Wine's settings.
TracePlaces TraceWalk_MachinePlaces();
// Tests only: these places instead of the machine's (null goes back).
void TraceWalk_SetPlacesForTests(const TracePlaces* places);
// The places a recording uses now: the machine's, or the tests'.
TracePlaces TraceWalk_Places();

// The snapshot file, written and read through a buffer.
class TraceSnapshotFileOut : public TraceSnapshotOut {
 public:
  ~TraceSnapshotFileOut() override;
  bool Open(const std::string& path);  // created afresh
  bool Write(std::string_view bytes) override;
  bool Close();  // flushes; false when anything could not be written

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string buffer_;
  bool failed_ = false;
};

class TraceSnapshotFileIn : public TraceSnapshotIn {
 public:
  ~TraceSnapshotFileIn() override;
  bool Open(const std::string& path);
  bool Read(char* buffer, std::size_t size) override;
  void Close();

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string buffer_;
  std::size_t at_ = 0;
};

// UTF-8 and UTF-16 for the wide calls (no code page of the process involved).
std::wstring TraceWalk_Wide(const std::string& utf8);
std::string TraceWalk_Utf8(const std::wstring& wide);
// A path for the wide file calls; past the old length limit with the "\\?\" prefix.
std::wstring TraceWalk_WidePath(const std::string& path);
