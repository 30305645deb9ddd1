// What the traces say about an entry's leftovers on this machine, and what the leftover search makes
// of them, for the tracing test (trace_test.sh), which runs it beside the program so that it reads the
// program's traces and backups folder:
//
//   trace_evidence_check.exe <HKLM|HKLM64|HKCU>:<key name>
//   trace_evidence_check.exe /search <HKLM|HKLM64|HKCU>:<key name> <display name> <install location>
//   trace_evidence_check.exe /remove <HKLM|HKLM64|HKCU>:<key name> <display name> <install location>
//
// The first prints one line per item still there: <as-left|changed> <TAB> <offer|never> <TAB>
// <installer|first-run> <TAB> <kind> <TAB> <item>, kind one of folder, file, key, value, changed-value,
// and a value's item "<root>\<key path> [<name>]". Exit code 0, or 3 when no whole trace names the entry.
//
// /search runs the leftover search for the program as its entry described it before its uninstaller
// removed the entry (what the uninstall wizard captures) and prints its lines as /leftovers does.
// /remove then does what Remove in the leftovers dialog does after the user also ticked every old value
// (they start unchecked): it moves the checked items and the old values into a leftover set, with the
// program's restore guard registered, and prints "set<TAB><folder>". Exit code 1 when that fails.
#include <cstdio>
#include <string>
#include <vector>

#include "app/leftover_restore_guard_win.h"
#include "app/leftovers_command_line.h"
#include "backup/leftover_set_win.h"
#include "backup/trace_file.h"
#include "workflows/leftover_scan_win.h"
#include "workflows/trace_evidence_win.h"

namespace {

const char* KindName(TraceRecordKind kind) {
  switch (kind) {
    case TraceRecordKind::kCreatedFolder:
      return "folder";
    case TraceRecordKind::kCreatedFile:
      return "file";
    case TraceRecordKind::kCreatedKey:
      return "key";
    case TraceRecordKind::kCreatedValue:
      return "value";
    case TraceRecordKind::kChangedValue:
      return "changed-value";
    default:
      return "?";
  }
}

std::string Item(const TraceRecord& record) {
  if (record.kind == TraceRecordKind::kCreatedFolder || record.kind == TraceRecordKind::kCreatedFile)
    return record.path;
  std::string item = std::string(Trace_RootName(record.root)) + "\\" + record.path;
  if (record.kind != TraceRecordKind::kCreatedKey) item += " [" + record.name + "]";
  return item;
}

int Search(int root, const std::string& keyName, const std::string& displayName, const std::string& location,
           bool remove) {
  LeftoverProgram program;
  program.source = root;
  program.keyName = keyName;
  program.displayName = displayName;
  program.installLocation = location;
  std::vector<LeftoverItem> items;
  if (!LeftoverScan_Find(program, &items)) return 1;
  std::fputs(LeftoversListing(items).c_str(), stdout);
  if (!remove) return 0;
  std::vector<LeftoverItem> ticked;
  for (const LeftoverItem& item : items)
    if (item.checked || item.kind == LeftoverKind::kOldValue) ticked.push_back(item);
  LeftoverRestoreGuard_Register();
  std::string folder, report;
  if (!LeftoverSet_Create(displayName, ticked, &folder, &report)) {
    std::fprintf(stderr, "%s\n", LeftoverSet_FailureText(folder, report, "\n").c_str());
    return 1;
  }
  std::printf("set\t%s\n", folder.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 2 ? argv[1] : "";
  const bool search = (mode == "/search" || mode == "/remove") && argc == 5;
  const std::string entry = search ? argv[2] : argc == 2 ? argv[1] : "";
  const std::size_t colon = entry.find(':');
  const int root = colon == std::string::npos ? -1 : Trace_RootFromName(entry.substr(0, colon));
  if (root < 0) {
    std::fprintf(
        stderr,
        "usage: trace_evidence_check [/search|/remove] <HKLM|HKLM64|HKCU>:<key name> [<display name> "
        "<install location>]\n");
    return 2;
  }
  if (search) return Search(root, entry.substr(colon + 1), argv[3], argv[4], mode == "/remove");
  std::vector<TraceEvidence> items;
  if (!TraceEvidence_ForEntry(root, entry.substr(colon + 1), &items)) return 3;
  for (const TraceEvidence& item : items) {
    if (item.state == TraceEvidenceState::kGone) continue;
    std::printf("%s\t%s\t%s\t%s\t%s\n", item.state == TraceEvidenceState::kAsLeft ? "as-left" : "changed",
                item.bookkeeping ? "never" : "offer", item.byFirstRun ? "first-run" : "installer",
                KindName(item.record.kind), Item(item.record).c_str());
  }
  return 0;
}
