// Looking for one program's leftovers on a crowded machine, against the calls the search cannot avoid.
// In one process, on a scratch registry of 4096 synthetic entries and a scratch tree of about thirty
// thousand files (program folders under Program Files, data folders under the application data
// folders, a thousand shortcuts in Start menu folders):
//   floor  those calls in plain code, each once: every entry of the uninstall keys opened and its
//          place values read (name, publisher, install location, uninstall command, icon: what ties a
//          place to a program); the Start menus listed to the bottom and the desktops' top level;
//          every shortcut's bytes read; the program's places probed (its folder, its data folders
//          under each data root, its entry and settings keys, the App Paths and Run keys listed)
//   scan   LeftoverScan_Find for the program: the same, and the decision
// Prints the median of the per-round ratios and the absolute medians, and fails above kMaxRatio.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "bench/bench_floor_win.h"
#include "catalogue/uninstall_list_win.h"
#include "catalogue/uninstall_source_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/shell_link_win.h"
#include "workflows/leftover_scan_win.h"

namespace {

constexpr int kEntries = 4096;
constexpr int kProgramFolders = 2048;  // 10 files each
constexpr int kDataFolders = 1024;     // 8 files each, in two data roots
constexpr int kMenuFolders = 512;      // 2 shortcuts each
constexpr int kRounds = 7;
constexpr double kMaxRatio = 1.5;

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

// Reads every file below folder (with `deep`, every folder below it too): shortcuts in full, as the
// search reads their stored targets. Counts what it saw so nothing is optimised away.
long ReadShortcuts(const std::string& folder, bool deep) {
  long seen = 0;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  std::vector<std::string> subfolders;
  do {
    if (found.cFileName[0] == '.') continue;
    const std::string path = folder + "\\" + found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (deep) subfolders.push_back(path);
      continue;
    }
    ++seen;
    const std::size_t length = path.size();
    if (length < 4 || _stricmp(path.c_str() + length - 4, ".lnk") != 0) continue;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    char bytes[4096];
    DWORD read = 0;
    if (ReadFile(file, bytes, sizeof bytes, &read, nullptr)) seen += read;
    CloseHandle(file);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  for (const std::string& subfolder : subfolders) seen += ReadShortcuts(subfolder, true);
  return seen;
}

// The place values of every entry of every uninstall key.
long ReadPlaceValues() {
  static const char* const kPlaceValues[] = {"DisplayName", "Publisher", "InstallLocation", "UninstallString",
                                             "DisplayIcon"};
  long seen = 0;
  for (int source = 0; source < kUninstallSourceCount; ++source) {
    HKEY uninstall = nullptr;
    if (!UninstallSource_Available(source) ||
        UninstallSource_OpenKey(source, nullptr, KEY_READ, &uninstall) != ERROR_SUCCESS)
      continue;
    char name[256];
    for (DWORD index = 0;; ++index) {
      DWORD length = sizeof name;
      if (RegEnumKeyExA(uninstall, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      HKEY entry = nullptr;
      if (RegOpenKeyExA(uninstall, name, 0, KEY_QUERY_VALUE | UninstallSource_View(source), &entry) !=
          ERROR_SUCCESS)
        continue;
      for (const char* value : kPlaceValues) {
        char data[2048];
        DWORD size = sizeof data;
        if (RegQueryValueExA(entry, value, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) ==
            ERROR_SUCCESS)
          seen += size;
      }
      RegCloseKey(entry);
    }
    RegCloseKey(uninstall);
  }
  return seen;
}

long KeyThere(int source, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(UninstallSource_Root(source), path.c_str(), 0, KEY_READ | UninstallSource_View(source),
                    &key) != ERROR_SUCCESS)
    return 0;
  RegCloseKey(key);
  return 1;
}

// Lists a key's subkeys (with `values`, its values instead).
long ListKey(int source, const std::string& path, bool values) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(UninstallSource_Root(source), path.c_str(), 0, KEY_READ | UninstallSource_View(source),
                    &key) != ERROR_SUCCESS)
    return 0;
  long seen = 0;
  char name[16384];
  for (DWORD index = 0;; ++index, ++seen) {
    DWORD length = sizeof name;
    const LONG status = values ? RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr)
                               : RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  return seen;
}

// The program's own places: its folder, its data folders, its entry key, its settings keys, and the
// lists of programs started by name or with Windows.
long ProbeProgramsPlaces(const LeftoverProgram& program, const LeftoverPlaces& places) {
  long seen = 0;
  seen += GetFileAttributesA(program.installLocation.c_str()) != INVALID_FILE_ATTRIBUTES;
  for (const std::string& root : places.dataRoots) {
    seen += GetFileAttributesA((root + "\\" + program.displayName).c_str()) != INVALID_FILE_ATTRIBUTES;
    seen += GetFileAttributesA((root + "\\" + program.publisher + "\\" + program.displayName).c_str()) !=
            INVALID_FILE_ATTRIBUTES;
  }
  seen += KeyThere(program.source, std::string(kUserUninstallKeyPath) + "\\" + program.keyName);
  for (int source = 0; source < kUninstallSourceCount; ++source) {
    if (!UninstallSource_Available(source)) continue;
    seen += KeyThere(source, "Software\\" + program.publisher + "\\" + program.displayName);
    seen += KeyThere(source, "Software\\" + program.displayName);
    seen += ListKey(source, kLeftoverAppPathsKey, false);
    seen += ListKey(source, kLeftoverRunKey, true);
  }
  return seen;
}

}  // namespace

int main() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  RegistrySandbox sandbox;
  for (int i = 0; i < kEntries; ++i) sandbox.AddEntry(bench::FullSyntheticEntry(i, "LEFT", self));
  TempDir root, backups;
  Backup_SetDirectoryForTests(backups.path().c_str());
  const std::string programFiles = root.path() + "\\Program Files", roaming = root.path() + "\\Roaming",
                    local = root.path() + "\\Local", menu = root.path() + "\\Start Menu",
                    desktop = root.path() + "\\Desktop";
  for (const std::string& folder : {programFiles, roaming, local, menu, desktop})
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
  // Real shortcuts, copied: writing each through the shell would take minutes.
  const std::string sample = root.path() + "\\sample.lnk";
  if (!WriteShortcut(sample, programFiles + "\\Program 1\\file0.dat")) {
    std::printf("leftover_scan: cannot write a shortcut\n");
    return 1;
  }
  for (int i = 0; i < kMenuFolders; ++i) {
    const std::string folder = menu + "\\Program " + std::to_string(i);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int f = 0; f < 2; ++f)
      CopyFileA(sample.c_str(), (folder + "\\link" + std::to_string(f) + ".lnk").c_str(), FALSE);
  }
  // The program looked for: its folder and its Start menu folder.
  const std::string target = programFiles + "\\Target";
  CreateDirectoryA(target.c_str(), nullptr);
  Write(target + "\\target.exe", "MZ");
  CreateDirectoryA((menu + "\\Target").c_str(), nullptr);
  WriteShortcut(menu + "\\Target\\Target.lnk", target + "\\target.exe");
  UninstallList_RefreshItems();

  LeftoverPlaces places;
  places.guarded = {programFiles, roaming, local, menu, desktop};
  places.dataRoots = {roaming, local};
  places.startMenus = {menu};
  places.desktops = {desktop};
  places.own = {backups.path()};
  LeftoverScan_SetPlacesForTests(&places);
  LeftoverProgram program;
  program.keyName = "Target";
  program.displayName = "Target";
  program.publisher = "Target Works";
  program.installLocation = target;
  program.uninstallString = "\"" + target + "\\unins.exe\"";

  const auto floor = [&] {
    const double start = Now();
    long seen = ReadPlaceValues();
    for (const std::string& startMenu : places.startMenus) seen += ReadShortcuts(startMenu, true);
    for (const std::string& desktopFolder : places.desktops) seen += ReadShortcuts(desktopFolder, false);
    seen += ProbeProgramsPlaces(program, places);
    if (seen == 42) std::puts("");
    return Now() - start;
  };
  std::vector<LeftoverItem> items;
  floor();  // warm up
  LeftoverScan_Find(program, &items);
  std::vector<double> floors, runs, ratios;
  for (int round = 0; round < kRounds; ++round) {
    const double floorTime = floor();
    const double start = Now();
    const bool found = LeftoverScan_Find(program, &items);
    const double run = Now() - start;
    if (!found || items.size() != 2) {
      std::printf("leftover_scan: the scan found %u items instead of the folder and the Start menu folder\n",
                  static_cast<unsigned>(items.size()));
      return 1;
    }
    floors.push_back(floorTime);
    runs.push_back(run);
    ratios.push_back(run / floorTime);
  }
  LeftoverScan_SetPlacesForTests(nullptr);
  Backup_SetDirectoryForTests(nullptr);
  UninstallList_Clear();
  std::printf("leftover_scan_floor_ms: %.1f\n", Median(floors) * 1000);
  std::printf("leftover_scan_ms: %.1f\n", Median(runs) * 1000);
  std::printf("leftover_scan_vs_floor: %.2f\n", Median(ratios));
  if (Median(ratios) > kMaxRatio) {
    std::printf("leftover_scan: %.2f times the floor, more than %.1f\n", Median(ratios), kMaxRatio);
    return 1;
  }
  return 0;
}
