// A whole report from the command line against the registry's own cost. In one process, on a scratch
// registry of 4096 synthetic entries (all eleven texts, a third with cache records, a tenth
// suspicious):
//   floor  a plain loop doing the reads a catalogue load cannot avoid (bench_floor_win.h)
//   cli    ReportCommandLine_Run of a web report with all ten fields: the command line parsed, the
//          list loaded from an empty start, the page formatted and written, the list emptied again
// Prints the median of the per-round ratios and the absolute medians.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_floor_win.h"
#include "app/main_window_win.h"
#include "app/report_command_line_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

constexpr int kEntries = 4096;
constexpr int kRounds = 7;

using bench::Median;
using bench::Now;

void Fill(RegistrySandbox& sandbox, const std::string& existingExe) {
  for (int i = 0; i < kEntries; ++i) sandbox.AddEntry(bench::FullSyntheticEntry(i, "CLI", existingExe));
}

double Floor() {
  const double start = Now();
  if (bench::ReadEveryEntry() == 42) std::puts("");
  return Now() - start;
}

}  // namespace

int main() {
  global_hInstance = GetModuleHandleA(nullptr);  // the page's style sheet is a resource
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  RegistrySandbox sandbox;
  Fill(sandbox, self);
  TempDir dir;
  const std::string commandLine =
      "/web \"" + dir.File("audit report.htm") +
      "\" \"/fields:Uninstall String,Version,Publisher,Contact,Help Telephone,Comments,Help Link,"
      "Online Support,Readme,Install Directory\"";

  Floor();  // warm up
  std::vector<double> floors, runs, ratios;
  for (int round = 0; round < kRounds; ++round) {
    const double floor = Floor();
    const double start = Now();
    const int exitCode = ReportCommandLine_Run(commandLine.c_str());
    const double run = Now() - start;
    if (exitCode != 0) {
      std::printf("cli_report: the report failed with exit code %d\n", exitCode);
      return 1;
    }
    floors.push_back(floor);
    runs.push_back(run);
    ratios.push_back(run / floor);
  }
  std::printf("cli_report_4096_floor_ms: %.1f\n", Median(floors) * 1000);
  std::printf("cli_report_4096_ms: %.1f\n", Median(runs) * 1000);
  std::printf("cli_report_4096_vs_floor: %.2f\n", Median(ratios));
  return 0;
}
