// Start-up on a machine where every program has an icon file of its own. In one process, on a scratch
// registry of 4096 synthetic entries, each with a "DisplayIcon" naming its own small icon file (4096
// distinct files in a temporary folder):
//   startup  GUI_Init with the first load, the main window shown and every message handled, first
//            paint included: the window is up and filled
//   floor    the calls that start-up cannot avoid, in plain code: the load's registry reads and file
//            queries (bench_floor_win.h), then for each row the first paint draws its "DisplayIcon"
//            and the extraction of its icon
//   icons    extracting all 4096 icons once each, which a load that extracted every row's icon
//            up front would add to the start-up
// Prints the median of the per-round ratios, the absolute medians, how many icons the start-up
// extracted on the interface thread before the window settled (the icon worker extracts the drawn
// rows' icons beside it), and how long after the start the last of them arrived (untimed in the ratio).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_floor_win.h"
#include "catalogue/uninstall_list_win.h"
#include "shell/uninstall_list_rows_win.h"
#include "shell/uninstall_listview_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

constexpr int kEntries = 4096;
constexpr int kRounds = 5;
constexpr int kFixedImages = 3;  // generic program and the two sort triangles

using bench::Median;
using bench::Now;

void Put16(std::string& out, unsigned v) { out.append({char(v & 0xFF), char((v >> 8) & 0xFF)}); }
void Put32(std::string& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A 16 x 16, 32-bit icon file of one colour: a directory of one image, its header, pixels and mask.
std::string IconFile(unsigned colour) {
  constexpr int kSide = 16;
  const unsigned pixelBytes = kSide * kSide * 4, maskBytes = kSide * 4;
  const unsigned imageBytes = 40 + pixelBytes + maskBytes;
  std::string ico;
  Put16(ico, 0), Put16(ico, 1), Put16(ico, 1);                                // ICONDIR
  ico += char(kSide), ico += char(kSide), ico += char(0), ico += char(0);     // size, colours
  Put16(ico, 1), Put16(ico, 32), Put32(ico, imageBytes), Put32(ico, 6 + 16);  // planes, bpp, bytes, at
  Put32(ico, 40), Put32(ico, kSide), Put32(ico, kSide * 2), Put16(ico, 1), Put16(ico, 32);
  for (int i = 0; i < 6; ++i) Put32(ico, 0);
  for (int i = 0; i < kSide * kSide; ++i) Put32(ico, 0xFF000000u | colour);
  ico.append(maskBytes, '\0');
  return ico;
}

std::vector<std::string> WriteIconFiles(const std::string& dir) {
  std::vector<std::string> paths;
  for (int i = 0; i < kEntries; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\program%04d.ico", i);
    const std::string path = dir + name;
    const std::string bytes = IconFile(static_cast<unsigned>(i) * 2654435761u & 0xFFFFFF);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    paths.push_back(path);
  }
  return paths;
}

double Icons(const std::vector<std::string>& paths) {
  const double start = Now();
  for (const std::string& path : paths)
    if (HICON icon = ExtractIconA(GetModuleHandleA(nullptr), path.c_str(), 0)) DestroyIcon(icon);
  return Now() - start;
}

double Floor(const std::vector<bench::EntryKey>& drawn) {
  const double start = Now();
  const unsigned long sink = bench::ReadEveryEntry();
  const std::vector<std::string> icons = bench::DrawnRowIcons(drawn);
  for (const std::string& path : icons)
    if (HICON icon = ExtractIconA(GetModuleHandleA(nullptr), path.c_str(), 0)) DestroyIcon(icon);
  const double elapsed = Now() - start;
  bool expected = sink != 42;
  for (const std::string& path : icons) expected = expected && !path.empty();
  if (!expected) std::puts("floor: unexpected registry");
  return elapsed;
}

}  // namespace

int main() {
  char self[MAX_PATH], temp[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  GetTempPathA(MAX_PATH, temp);
  const std::string dir =
      std::string(temp) + "reverezaviv-icon-bench-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::vector<std::string> iconFiles = WriteIconFiles(dir);

  RegistrySandbox sandbox;
  for (int i = 0; i < kEntries; ++i) {
    EntrySpec entry = bench::SyntheticEntry(i, "ICONS", self);
    entry.values.push_back({"DisplayIcon", iconFiles[static_cast<std::size_t>(i)]});
    sandbox.AddEntry(entry);
  }

  // Warms the file cache and the registry, and learns which rows the first paint draws.
  std::vector<bench::EntryKey> drawn;
  {
    GuiShell shell;
    if (!shell.Start()) std::puts("startup: GUI_Init failed");
    drawn = bench::RowsOnScreen();
    shell.Stop();
  }
  if (drawn.empty()) {
    std::puts("startup: no row on screen");
    return 1;
  }
  Floor(drawn);
  std::vector<double> floors, startups, icons, ratios, arrivals;
  int extracted = 0, arrived = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double floor = Floor(drawn);
    icons.push_back(Icons(iconFiles));
    GuiShell shell;
    const double start = Now();
    if (!shell.Start()) std::puts("startup: GUI_Init failed");
    const double startup = Now() - start;
    if (nNumApps != kEntries) std::printf("startup: %d programs listed, expected %d\n", nNumApps, kEntries);
    extracted = ImageList_GetImageCount(hLargeImgList) - kFixedImages;
    gui::WaitUntil([] { return !UninstallList_IconsLoading(); }, 60000);
    arrivals.push_back(Now() - start);
    arrived = ImageList_GetImageCount(hLargeImgList) - kFixedImages;
    shell.Stop();
    floors.push_back(floor);
    startups.push_back(startup);
    ratios.push_back(startup / floor);
  }
  for (const std::string& path : iconFiles) DeleteFileA(path.c_str());
  RemoveDirectoryA(dir.c_str());

  std::printf("floor_4096_distinct_icons_ms: %.1f\n", Median(floors) * 1000);
  std::printf("startup_4096_distinct_icons_ms: %.1f\n", Median(startups) * 1000);
  std::printf("icons_4096_distinct_ms: %.1f\n", Median(icons) * 1000);
  std::printf("rows_drawn: %u\n", static_cast<unsigned>(drawn.size()));
  std::printf("icons_extracted_at_startup: %d\n", extracted);
  std::printf("icons_arrived: %d\n", arrived);
  std::printf("icons_arrived_ms: %.1f\n", Median(arrivals) * 1000);
  std::printf("startup_4096_distinct_icons_vs_floor: %.2f\n", Median(ratios));
  return 0;
}
