// Start-up to a shown, filled main window against the work it cannot avoid. In one process, on a
// scratch registry of 4096 synthetic entries (display name, uninstall command, a few more texts, a
// "DisplayIcon" from a handful of real executables for most of them, a cache record with a size for
// a third, a tenth suspicious):
//   startup  GUI_Init (main window, toolbar, rebar, status bar, list view, the first load with icons
//            and the default selection), the window shown and every message handled, first paint
//            included
//   floor    the calls that start-up cannot avoid, in plain code: the load's registry reads and file
//            queries (bench_floor_win.h: enumerate, open each entry, its key time and texts, its size,
//            the existence of its uninstall program), then for the rows the first paint draws their
//            "DisplayIcon" and one extraction per distinct location among them (the load leaves
//            icons to the rows as they are drawn, and rows that share a location share its image)
//   icons    one extraction per distinct "DisplayIcon" of all entries; icons_each one per entry: what
//            a load that looked up every row's icon at once would add
// Prints the median of the per-round ratios, the share of start-up that extracting icons takes,
// and the absolute medians.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_floor_win.h"
#include "catalogue/icon_location.h"
#include "catalogue/registry_win.h"
#include "catalogue/uninstall_list_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

constexpr int kEntries = 4096;
constexpr int kRounds = 5;

using bench::Median;
using bench::Now;

std::string Directory(const std::string& path) { return path.substr(0, path.rfind('\\')); }

// Icon locations of real files that carry icons: the test helper's three and some of the system's.
std::vector<std::string> IconSources(const std::string& binDir) {
  std::vector<std::string> sources;
  const std::string sample = binDir + "\\icon_sample.exe";
  for (int i = 0; i < 3; ++i) sources.push_back(sample + "," + std::to_string(i));
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string w = windows;
  for (const std::string& file :
       {w + "\\system32\\notepad.exe", w + "\\regedit.exe", w + "\\system32\\winemine.exe",
        w + "\\system32\\cmd.exe", w + "\\system32\\shell32.dll"}) {
    if (reinterpret_cast<UINT_PTR>(ExtractIconA(GetModuleHandleA(nullptr), file.c_str(), UINT(-1))) > 0)
      sources.push_back(file);
  }
  sources.push_back(w + "\\system32\\shell32.dll,3");
  return sources;
}

struct Layout {
  std::vector<std::string> iconLocations;  // per entry; empty for none
  std::map<std::string, std::string> iconOfKey;
};

Layout Fill(RegistrySandbox& sandbox, const std::string& existingExe, const std::vector<std::string>& icons) {
  Layout layout;
  for (int i = 0; i < kEntries; ++i) {
    EntrySpec entry = bench::SyntheticEntry(i, "START", existingExe);
    std::string icon;
    if (i % 8 != 7) {  // one in eight has no icon of its own and shows the generic one
      icon = icons[static_cast<std::size_t>(i) % icons.size()];
      entry.values.push_back({"DisplayIcon", icon});
    }
    if (i % 3 == 0) {
      entry.hasArpRecord = true;
      entry.arp = {1000LL * i, ""};
    }
    sandbox.AddEntry(entry);
    layout.iconLocations.push_back(icon);
    layout.iconOfKey[entry.keyName] = icon;
  }
  return layout;
}

// One extraction as the catalogue does it: a trailing ",<digits>" is the index.
void ExtractOne(const std::string& location) {
  std::string file = location;
  const int index = SplitIconLocation(file.data());
  if (index == kNoIconIndex) return;
  if (HICON icon = ExtractIconA(GetModuleHandleA(nullptr), file.c_str(), static_cast<UINT>(index))) {
    if (icon != reinterpret_cast<HICON>(1)) DestroyIcon(icon);
  }
}

std::set<std::string> Distinct(const std::vector<std::string>& locations) {
  std::set<std::string> distinct(locations.begin(), locations.end());
  distinct.erase(std::string());
  return distinct;
}

double Icons(const Layout& layout) {
  const double start = Now();
  for (const std::string& location : Distinct(layout.iconLocations)) ExtractOne(location);
  return Now() - start;
}

double IconsEach(const Layout& layout) {
  const double start = Now();
  for (const std::string& location : layout.iconLocations)
    if (!location.empty()) ExtractOne(location);
  return Now() - start;
}

// The calls of a start-up that draws these rows, in plain code.
double Floor(const Layout& layout, const std::vector<bench::EntryKey>& drawn) {
  const double start = Now();
  const unsigned long sink = bench::ReadEveryEntry();
  const std::vector<std::string> icons = bench::DrawnRowIcons(drawn);
  for (const std::string& location : Distinct(icons)) ExtractOne(location);
  const double elapsed = Now() - start;
  bool expected = sink != 42;
  for (std::size_t i = 0; i < drawn.size(); ++i)
    expected = expected && icons[i] == layout.iconOfKey.at(drawn[i].keyName);
  if (!expected) std::puts("floor: unexpected registry contents");
  return elapsed;
}

double StartUp(GuiShell& shell) {
  const double start = Now();
  if (!shell.Start()) std::puts("startup: GUI_Init failed");
  const double elapsed = Now() - start;
  if (nNumApps != kEntries) std::printf("startup: %d programs listed, expected %d\n", nNumApps, kEntries);
  return elapsed;
}

}  // namespace

int main() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::vector<std::string> iconSources = IconSources(Directory(self));
  RegistrySandbox sandbox;
  const Layout layout = Fill(sandbox, self, iconSources);

  // Warms the file cache and the registry, and learns which rows the first paint draws.
  std::vector<bench::EntryKey> drawn;
  {
    GuiShell shell;
    StartUp(shell);
    drawn = bench::RowsOnScreen();
    shell.Stop();
  }
  if (drawn.empty()) {
    std::puts("startup: no row on screen");
    return 1;
  }
  Floor(layout, drawn);
  std::vector<double> floors, startups, icons, iconsEach, ratios, shares;
  for (int round = 0; round < kRounds; ++round) {
    iconsEach.push_back(IconsEach(layout));
    const double floor = Floor(layout, drawn);
    const double iconTime = Icons(layout);
    GuiShell shell;
    const double startup = StartUp(shell);
    shell.Stop();
    floors.push_back(floor);
    startups.push_back(startup);
    icons.push_back(iconTime);
    ratios.push_back(startup / floor);
    shares.push_back(iconTime / startup);
  }
  std::printf("icon_sources: %u\n", static_cast<unsigned>(iconSources.size()));
  std::printf("rows_drawn: %u\n", static_cast<unsigned>(drawn.size()));
  std::printf("floor_4096_ms: %.1f\n", Median(floors) * 1000);
  std::printf("startup_4096_ms: %.1f\n", Median(startups) * 1000);
  std::printf("icons_4096_ms: %.1f\n", Median(icons) * 1000);
  std::printf("icons_each_4096_ms: %.1f\n", Median(iconsEach) * 1000);
  std::printf("startup_4096_vs_floor: %.2f\n", Median(ratios));
  std::printf("icons_share_of_startup: %.2f\n", Median(shares));
  return 0;
}
