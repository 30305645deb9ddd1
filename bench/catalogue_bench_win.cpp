// Catalogue load against the registry's own cost. In one process, on a scratch registry of N
// synthetic entries (11 text values each, a third with cache records, a tenth suspicious):
//   floor      a plain loop doing the reads the load cannot avoid: enumerate the uninstall key, open
//              each entry, its key time, its 11 values, its cache record, and the file-existence query
//              of its uninstall command
//   load       the first UninstallList_RefreshItems
//   unchanged  a refresh with nothing changed
//   changed    a refresh after one entry changed
// Prints medians as ratios to the floor, and the 4096/1024 load ratio (linear growth gives about 4).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_floor_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/uninstall_list_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

using bench::Median;
using bench::Now;

void Fill(RegistrySandbox& sandbox, int count, const std::string& existingExe) {
  for (int i = 0; i < count; ++i) sandbox.AddEntry(bench::FullSyntheticEntry(i, "BENCH", existingExe));
}

// The reads a load cannot avoid, in plain code.
double Floor() {
  const double start = Now();
  if (bench::ReadEveryEntry() == 42) std::puts("");
  return Now() - start;
}

double Timed(void (*work)()) {
  const double start = Now();
  work();
  return Now() - start;
}

void RefreshList() { UninstallList_RefreshItems(); }

struct Figures {
  double floor, load, unchanged, changed;          // medians, seconds
  double loadRatio, unchangedRatio, changedRatio;  // medians of the per-round ratios to the floor
};

// Each round measures the floor and the three refreshes back to back, so a busy machine slows
// both sides of a ratio alike.
Figures Measure(int count, const std::string& exe) {
  RegistrySandbox sandbox;
  Fill(sandbox, count, exe);
  const std::string changedKey = bench::SyntheticEntry(5, "BENCH", exe).keyName;
  Floor();  // warm up
  std::vector<double> floors, loads, unchanged, changed, loadRatios, unchangedRatios, changedRatios;
  for (int round = 0; round < 7; ++round) {
    UninstallList_Clear();
    const double floor = Floor();
    const double load = Timed(RefreshList);
    const double same = Timed(RefreshList);
    sandbox.SetValue(changedKey, {"Comments", "changed " + std::to_string(round)});
    const double one = Timed(RefreshList);
    floors.push_back(floor);
    loads.push_back(load);
    unchanged.push_back(same);
    changed.push_back(one);
    loadRatios.push_back(load / floor);
    unchangedRatios.push_back(same / floor);
    changedRatios.push_back(one / floor);
  }
  UninstallList_Clear();
  return {Median(floors),     Median(loads),           Median(unchanged),    Median(changed),
          Median(loadRatios), Median(unchangedRatios), Median(changedRatios)};
}

}  // namespace

int main() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const Figures small = Measure(1024, self);
  const Figures large = Measure(4096, self);
  std::printf("floor_4096_ms: %.1f\n", large.floor * 1000);
  std::printf("load_4096_ms: %.1f\n", large.load * 1000);
  std::printf("load_1024_ms: %.1f\n", small.load * 1000);
  std::printf("load_4096_vs_floor: %.2f\n", large.loadRatio);
  std::printf("refresh_unchanged_vs_floor: %.2f\n", large.unchangedRatio);
  std::printf("refresh_one_changed_vs_floor: %.2f\n", large.changedRatio);
  std::printf("load_4096_vs_load_1024: %.2f\n", large.load / small.load);
  return 0;
}
