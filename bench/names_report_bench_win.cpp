// A names-only report from the command line against the registry calls it cannot avoid. In one process,
// on a scratch registry of 4096 synthetic entries (all eleven texts, a third with cache records, a tenth
// suspicious):
//   floor   a plain loop over every uninstall key the program reads: enumerate, open each entry, its
//           key time, its "DisplayName" and "UninstallString" (the values that decide whether an entry
//           is listed), close
//   report  ReportCommandLine_Run of "/simple <file>": the command line parsed, the list loaded from an
//           empty start, the report formatted and written, the list emptied again
// Each round measures the floor just before and just after the report and sets the report against their
// mean, so a machine growing busier or quieter during a round weighs on both sides alike. Prints the
// median of the per-round ratios and the absolute medians, and fails above kMaxRatio.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/report_command_line_win.h"
#include "bench/bench_floor_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

constexpr int kEntries = 4096;
constexpr int kRounds = 11;
constexpr double kMaxRatio = 1.1;

using bench::Median;
using bench::Now;

// The key time and the two texts every listed entry needs, for each entry of one uninstall key.
unsigned long ReadNamesOf(int source) {
  return bench::ForEachEntryOf(source, [](HKEY entry, const char*, const FILETIME& time) {
    char data[2048];  // what the load's value reads take at once
    unsigned long sink = time.dwLowDateTime;
    for (const char* value : {"DisplayName", "UninstallString"}) {
      DWORD size = sizeof data;
      if (RegQueryValueExA(entry, value, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) ==
          ERROR_SUCCESS)
        sink += size;
    }
    return sink;
  });
}

double Floor() {
  const double start = Now();
  unsigned long sink = 0;
  for (int source = 0; source < kUninstallSourceCount; ++source)
    if (UninstallSource_Available(source)) sink += ReadNamesOf(source);
  if (sink == 42) std::puts("");
  return Now() - start;
}

}  // namespace

int main() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  RegistrySandbox sandbox;
  for (int i = 0; i < kEntries; ++i) sandbox.AddEntry(bench::FullSyntheticEntry(i, "NAMES", self));
  TempDir dir;
  const std::string commandLine = "/simple \"" + dir.File("names report.txt") + "\"";

  Floor();  // warm up
  std::vector<double> floors, runs, ratios;
  for (int round = 0; round < kRounds; ++round) {
    const double before = Floor();
    const double start = Now();
    const int exitCode = ReportCommandLine_Run(commandLine.c_str());
    const double run = Now() - start;
    const double floor = (before + Floor()) / 2;
    if (exitCode != 0) {
      std::printf("names_report: the report failed with exit code %d\n", exitCode);
      return 1;
    }
    floors.push_back(floor);
    runs.push_back(run);
    ratios.push_back(run / floor);
  }
  std::printf("names_floor_4096_ms: %.1f\n", Median(floors) * 1000);
  std::printf("names_report_4096_ms: %.1f\n", Median(runs) * 1000);
  std::printf("names_report_4096_vs_names_floor: %.2f\n", Median(ratios));
  if (Median(ratios) > kMaxRatio) {
    std::printf("names_report: %.2f times the floor, more than %.1f\n", Median(ratios), kMaxRatio);
    return 1;
  }
  return 0;
}
