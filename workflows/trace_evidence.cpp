/*
 * Turns the records of one install trace into evidence items and merges the items of several
 * traces. Each record of a created folder, file, key or value is checked against the system as it
 * is now, through the TraceNow callbacks, and is flagged as installer bookkeeping or as written by
 * a first run. Items below a created folder that is gone are then marked gone too. Merging takes
 * traces newest first and keeps the first item of each identity, so the newest trace that names an
 * item decides its evidence.
 */
#include "workflows/trace_evidence.h"

#include <set>

#include "catalogue/case_fold.h"

namespace {

// FILETIME counts 100 ns units, so two seconds is 20,000,000 of them.
constexpr std::uint64_t kTwoSeconds = 2ull * 10000000ull;  // in FILETIME units

const char* const kBookkeepingKeys[] = {
    "Software\\Classes\\Installer",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Installer",
    "Software\\Microsoft\\Installer",
};

bool Inside(const std::string& path, const std::string& base) {
  // Appending the separator keeps "Software\Microsoft\Installer2" from counting as inside
  // "Software\Microsoft\Installer"; the base itself counts as inside.
  return CaseFold_Equal(path, base) || CaseFold_StartsWith(path, base + "\\");
}

bool IsRegistry(TraceRecordKind kind) {
  return kind == TraceRecordKind::kCreatedKey || kind == TraceRecordKind::kCreatedValue ||
         kind == TraceRecordKind::kChangedValue;
}

bool IsEvidenceKind(TraceRecordKind kind) {
  return kind == TraceRecordKind::kCreatedFolder || kind == TraceRecordKind::kCreatedFile || IsRegistry(kind);
}

// One item, whichever record names it: a path, a key or a value.
std::string Identity(const TraceRecord& record) {
  // Kind, root and case-folded names are joined by tabs, so a key and a value on one path, or one
  // path under two roots, stay apart. Created and changed values share the "value" form and so
  // merge as one item.
  std::string identity;
  if (record.kind == TraceRecordKind::kCreatedKey) {
    identity = "key\t" + std::to_string(record.root) + "\t" + CaseFold_Utf8(record.path);
  } else if (IsRegistry(record.kind)) {
    identity = "value\t" + std::to_string(record.root) + "\t" + CaseFold_Utf8(record.path) + "\t" +
               CaseFold_Utf8(record.name);
  } else {
    identity = "path\t" + CaseFold_Utf8(record.path);
  }
  return identity;
}

TraceEvidenceState ValueState(const TraceRecord& record, const TraceNow& now) {
  std::uint32_t type = 0;
  std::string data;
  // A missing callback or a failed read counts as gone; only an equal type and equal data count as
  // left.
  if (!now.value || !now.value(record.root, record.path, record.name, &type, &data))
    return TraceEvidenceState::kGone;
  return type == record.type && data == record.data ? TraceEvidenceState::kAsLeft
                                                    : TraceEvidenceState::kChanged;
}

// What lies inside a folder the install created that is not there as a folder now (gone, or a link
// standing in its place) is not what the install left, whatever is found at its path: through a link
// that path leads somewhere else.
void GoneWithTheirFolders(std::vector<TraceEvidence>* items) {
  std::set<std::string> goneFolders;
  for (const TraceEvidence& item : *items)
    if (item.record.kind == TraceRecordKind::kCreatedFolder && item.state == TraceEvidenceState::kGone)
      goneFolders.insert(CaseFold_Utf8(item.record.path));
  if (goneFolders.empty()) return;
  for (TraceEvidence& item : *items) {
    if (IsRegistry(item.record.kind)) continue;
    const std::string path = CaseFold_Utf8(item.record.path);
    // Tests every ancestor, deepest first: "c:\a\b\f.txt" tries "c:\a\b", "c:\a", then "c:". The
    // cut > 0 test stops before an empty prefix.
    for (std::size_t cut = path.rfind('\\'); cut != std::string::npos && cut > 0;
         cut = path.rfind('\\', cut - 1))
      if (goneFolders.count(path.substr(0, cut))) {
        item.state = TraceEvidenceState::kGone;
        break;
      }
  }
}

}  // namespace

TraceEvidenceState TraceEvidence_StateOf(const TraceRecord& record, const TraceNow& now) {
  bool folder = false;
  std::uint64_t size = 0, time = 0;
  switch (record.kind) {
    case TraceRecordKind::kCreatedFolder:
      // Something at the path that is not a folder counts as gone.
      return now.file && now.file(record.path, &folder, &size, &time) && folder ? TraceEvidenceState::kAsLeft
                                                                                : TraceEvidenceState::kGone;
    case TraceRecordKind::kCreatedFile:
      // A folder at a file's path counts as gone. Both size and time must match for the file to
      // count as left.
      if (!now.file || !now.file(record.path, &folder, &size, &time) || folder)
        return TraceEvidenceState::kGone;
      return size == record.size && time == record.time ? TraceEvidenceState::kAsLeft
                                                        : TraceEvidenceState::kChanged;
    case TraceRecordKind::kCreatedKey:
      return now.key && now.key(record.root, record.path) ? TraceEvidenceState::kAsLeft
                                                          : TraceEvidenceState::kGone;
    case TraceRecordKind::kCreatedValue:
    case TraceRecordKind::kChangedValue:
      return ValueState(record, now);
    // These kinds are never evidence: TraceEvidence_Of skips them before asking.
    case TraceRecordKind::kEntry:
    case TraceRecordKind::kChangedFile:
      break;
  }
  return TraceEvidenceState::kGone;
}

bool TraceEvidence_IsBookkeeping(const TraceRecord& record, const std::string& windowsFolder) {
  if (IsRegistry(record.kind)) {
    for (const char* key : kBookkeepingKeys)
      if (Inside(record.path, key)) return true;
    return false;
  }
  // With an empty Windows folder no file or folder counts as bookkeeping.
  return !windowsFolder.empty() && Inside(record.path, windowsFolder + "\\Installer");
}

std::vector<TraceEvidence> TraceEvidence_Of(const std::vector<TraceRecord>& records,
                                            const std::string& tracePath, std::uint64_t installerFinished,
                                            const std::string& windowsFolder, const TraceNow& now) {
  std::vector<TraceEvidence> items;
  for (const TraceRecord& record : records) {
    if (!IsEvidenceKind(record.kind)) continue;
    TraceEvidence item;
    item.record = record;
    item.state = TraceEvidence_StateOf(record, now);
    item.bookkeeping = TraceEvidence_IsBookkeeping(record, windowsFolder);
    // An installerFinished of 0 means no finish time is known, and then no file is marked as made
    // by a first run.
    item.byFirstRun = record.kind == TraceRecordKind::kCreatedFile && installerFinished != 0 &&
                      record.time >= installerFinished + kTwoSeconds;
    item.tracePath = tracePath;
    items.push_back(std::move(item));
  }
  // Runs only after every item has its state, because it reads which folders are gone.
  GoneWithTheirFolders(&items);
  return items;
}

std::vector<TraceEvidence> TraceEvidence_Merge(const std::vector<std::vector<TraceEvidence>>& newestFirst) {
  std::vector<TraceEvidence> merged;
  std::set<std::string> seen;
  for (const std::vector<TraceEvidence>& items : newestFirst)
    for (const TraceEvidence& item : items)
      if (seen.insert(Identity(item.record)).second) merged.push_back(item);
  return merged;
}
