// Recording an install, against the plain walks it cannot do without. In one process, on a scratch
// registry of 4096 synthetic uninstall entries (each with its key and values) and a scratch tree of
// about thirty thousand files (program folders, data folders in two application data folders, Start
// menu folders with shortcuts):
//   floor   two plain walks of the same places, each listing every folder to the bottom and opening
//           every key, reading every value's data
//   record  the recording before (the snapshot written to a file) and after (read back and compared;
//           a small install in between: a folder of files and an entry with its values)
// Prints the median of the per-round ratios and the absolute medians.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "bench/bench_floor_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "workflows/trace_record.h"
#include "workflows/trace_walk_win.h"

namespace {

constexpr int kEntries = 4096;
constexpr int kProgramFolders = 2048;  // 10 files each
constexpr int kDataFolders = 1024;     // 8 files each, in two data roots
constexpr int kMenuFolders = 512;      // 2 shortcuts each
constexpr int kRounds = 5;

using bench::Median;
using bench::Now;

void Write(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  if (file != INVALID_HANDLE_VALUE) {
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
}

// Lists a folder and everything below it; counts what it saw so nothing is optimised away.
long WalkFolder(const std::wstring& folder) {
  long seen = 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  std::vector<std::wstring> subfolders;
  do {
    if (found.cFileName[0] == L'.') continue;
    ++seen;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      subfolders.push_back(folder + L"\\" + found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  for (const std::wstring& subfolder : subfolders) seen += WalkFolder(subfolder);
  return seen;
}

// Opens every key below key and reads every value with its data.
long WalkKey(HKEY key) {
  long seen = 0;
  wchar_t name[16384];
  static BYTE data[1 << 16];
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = 16384, size = sizeof data, type = 0;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    seen += static_cast<long>(size);
  }
  std::vector<std::wstring> subkeys;
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name, length);
  }
  for (const std::wstring& subkey : subkeys) {
    HKEY child = nullptr;
    if (RegOpenKeyExW(key, subkey.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
    seen += WalkKey(child) + 1;
    RegCloseKey(child);
  }
  return seen;
}

long WalkPlaces(const TracePlaces& places) {
  long seen = 0;
  for (const std::string& folder : places.folders) seen += WalkFolder(TraceWalk_Wide(folder));
  for (const TraceKeyPlace& place : places.keys) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(place.root == kTraceHKCU ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                      TraceWalk_Wide(place.path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      continue;
    seen += WalkKey(key);
    RegCloseKey(key);
  }
  return seen;
}

struct NullSink {
  std::uint64_t records = 0;
};

}  // namespace

int main() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  RegistrySandbox sandbox;
  for (int i = 0; i < kEntries; ++i) sandbox.AddEntry(bench::FullSyntheticEntry(i, "TRACE", self));
  TempDir root, backups;
  Backup_SetDirectoryForTests(backups.path().c_str());
  const std::string programFiles = root.path() + "\\Program Files", roaming = root.path() + "\\Roaming",
                    local = root.path() + "\\Local", menu = root.path() + "\\Start Menu";
  for (const std::string& folder : {programFiles, roaming, local, menu})
    CreateDirectoryA(folder.c_str(), nullptr);
  for (int i = 0; i < kProgramFolders; ++i) {
    const std::string folder = programFiles + "\\Program " + std::to_string(i);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int f = 0; f < 10; ++f) Write(folder + "\\file" + std::to_string(f) + ".dat", "x");
  }
  for (int i = 0; i < kDataFolders; ++i) {
    const std::string folder = (i % 2 ? roaming : local) + "\\Data " + std::to_string(i);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int f = 0; f < 8; ++f) Write(folder + "\\state" + std::to_string(f) + ".ini", "x");
  }
  for (int i = 0; i < kMenuFolders; ++i) {
    const std::string folder = menu + "\\Program " + std::to_string(i);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int f = 0; f < 2; ++f) Write(folder + "\\link" + std::to_string(f) + ".lnk", std::string(600, 'L'));
  }

  TracePlaces places;
  places.folders = {programFiles, roaming, local, menu};
  places.keys = {{kTraceHKLM, "Software", {}}, {kTraceHKCU, "Software", {}}};
  TraceDiskFolders folders;
  TraceMachineRegistry registry;
  const std::string snapshot = backups.File("snapshot.tmp");
  const std::string installed = programFiles + "\\Installed";

  // The small install between the two recordings, and its undoing (neither is timed).
  const auto install = [&] {
    CreateDirectoryA(installed.c_str(), nullptr);
    for (int f = 0; f < 10; ++f) Write(installed + "\\new" + std::to_string(f) + ".dll", "MZ");
    sandbox.AddEntry({"Installed", {{"DisplayName", "Installed"}, {"UninstallString", "x.exe"}}});
  };
  const auto uninstall = [&] {
    for (int f = 0; f < 10; ++f) DeleteFileA((installed + "\\new" + std::to_string(f) + ".dll").c_str());
    RemoveDirectoryA(installed.c_str());
    sandbox.DeleteEntry("Installed");
  };
  // The two recordings; the time they took, or a negative number when they went wrong.
  const auto record = [&] {
    TraceRecorder recorder(folders, registry, places);
    NullSink sink;
    double spent = 0;
    {
      const double start = Now();
      TraceSnapshotFileOut out;
      if (!out.Open(snapshot) || !recorder.Snapshot(out) || !out.Close()) return -1.0;
      spent += Now() - start;
    }
    install();
    {
      const double start = Now();
      TraceSnapshotFileIn in;
      if (!in.Open(snapshot) || !recorder.Compare(in, [&sink](const TraceRecord&) { ++sink.records; }))
        return -1.0;
      spent += Now() - start;
    }
    uninstall();
    // The folder, its ten files, the entry's key and its two values.
    return sink.records == 14 ? spent : -static_cast<double>(sink.records) - 2;
  };
  const auto floor = [&] {
    const double start = Now();
    const long seen = WalkPlaces(places) + WalkPlaces(places);
    if (seen == 42) std::puts("");
    return Now() - start;
  };

  floor();  // warm up
  record();
  std::vector<double> floors, runs, ratios;
  for (int round = 0; round < kRounds; ++round) {
    const double floorTime = floor();
    const double run = record();
    if (run < 0) {
      std::printf("trace_record: the recording failed or found %.0f records instead of 14\n", -run - 2);
      return 1;
    }
    floors.push_back(floorTime);
    runs.push_back(run);
    ratios.push_back(run / floorTime);
  }
  DeleteFileA(snapshot.c_str());
  Backup_SetDirectoryForTests(nullptr);
  std::printf("trace_record_floor_ms: %.1f\n", Median(floors) * 1000);
  std::printf("trace_record_ms: %.1f\n", Median(runs) * 1000);
  std::printf("trace_record_vs_floor: %.2f\n", Median(ratios));
  return 0;
}
