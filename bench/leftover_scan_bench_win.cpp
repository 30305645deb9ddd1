// Looking for one program's leftovers on a crowded machine, against merely listing the places it looks
// in. In one process, on a scratch registry of 4096 synthetic entries and a scratch tree of about
// thirty thousand files (program folders under Program Files, data folders under the application data
// folders, a thousand shortcuts in Start menu folders):
//   floor  a plain walk that lists every folder of those places to the bottom
//   scan   LeftoverScan_Find for one program: every other entry of the uninstall keys read, the Start
//          menus and desktops walked with every shortcut read, the program's own places and registry
//          keys probed, the decision
// Prints the median of the per-round ratios and the absolute medians.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "bench/bench_floor_win.h"
#include "catalogue/uninstall_list_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/shell_link_win.h"
#include "workflows/leftover_scan_win.h"

namespace {

constexpr int kEntries = 4096;
constexpr int kProgramFolders = 2048;  // 10 files each
constexpr int kDataFolders = 1024;     // 8 files each, in two data roots
constexpr int kMenuFolders = 512;      // 2 shortcuts each
constexpr int kRounds = 7;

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

// Lists a folder; with `deep`, everything below it too. Counts what it saw so nothing is optimised away.
long Walk(const std::string& folder, bool deep) {
  long seen = 0;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  std::vector<std::string> subfolders;
  do {
    if (found.cFileName[0] == '.') continue;
    ++seen;
    if (deep && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      subfolders.push_back(folder + "\\" + found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  for (const std::string& subfolder : subfolders) seen += Walk(subfolder, true);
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
    long seen = Walk(menu, true) + Walk(desktop, true) + Walk(programFiles, true) + Walk(roaming, true) +
                Walk(local, true);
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
  return 0;
}
