// What the traces say about an entry's leftovers on this machine, printed for the tracing test
// (trace_test.sh), which runs it beside the program so that it reads the program's traces:
//
//   trace_evidence_check.exe <HKLM|HKLM64|HKCU>:<key name>
//
// One line per item still there: <as-left|changed> <TAB> <offer|never> <TAB> <installer|first-run>
// <TAB> <kind> <TAB> <item>, kind one of folder, file, key, value, changed-value, and a value's item
// "<root>\<key path> [<name>]". Exit code 0, or 3 when no whole trace names the entry.
#include <cstdio>
#include <string>
#include <vector>

#include "backup/trace_file.h"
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

}  // namespace

int main(int argc, char** argv) {
  const std::string entry = argc == 2 ? argv[1] : "";
  const std::size_t colon = entry.find(':');
  const int root = colon == std::string::npos ? -1 : Trace_RootFromName(entry.substr(0, colon));
  if (root < 0) {
    std::fprintf(stderr, "usage: trace_evidence_check <HKLM|HKLM64|HKCU>:<key name>\n");
    return 2;
  }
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
