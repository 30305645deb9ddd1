// What a trace proves now: the state of each record against a machine made of maps, Windows
// Installer's bookkeeping, files of the first run, and several traces of one program.
#include "workflows/trace_evidence.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

// A fake machine that answers the three queries held by a TraceNow: file by exact path, key
// existence by (root, path), and value by (root, path, name). Lookups are exact map keys, so a
// path spelled in another case is not found.
struct FakeNow {
  struct File {
    bool folder;
    std::uint64_t size, time;
  };
  std::map<std::string, File> files;
  std::map<std::pair<int, std::string>, bool> keys;
  std::map<std::tuple<int, std::string, std::string>, std::pair<std::uint32_t, std::string>> values;

  // The lambdas capture this, so the FakeNow must outlive every call made through the returned
  // TraceNow. Edits to the maps made after Now() are still seen.
  TraceNow Now() {
    TraceNow now;
    now.file = [this](const std::string& path, bool* folder, std::uint64_t* size, std::uint64_t* time) {
      // An unknown path returns false and leaves all three out-parameters unwritten.
      auto it = files.find(path);
      if (it == files.end()) return false;
      *folder = it->second.folder, *size = it->second.size, *time = it->second.time;
      return true;
    };
    now.key = [this](int root, const std::string& path) { return keys.count({root, path}) > 0; };
    now.value = [this](int root, const std::string& path, const std::string& name, std::uint32_t* type,
                       std::string* data) {
      auto it = values.find({root, path, name});
      if (it == values.end()) return false;
      *type = it->second.first, *data = it->second.second;
      return true;
    };
    return now;
  }
};

// Sets only kind, path, root and name. Every other record field keeps its default.
TraceRecord Make(TraceRecordKind kind, std::string path, int root = 0, std::string name = "") {
  TraceRecord r;
  r.kind = kind;
  r.path = std::move(path);
  r.root = root;
  r.name = std::move(name);
  return r;
}

TEST(TraceEvidence, EachRecordIsAsTheTraceLeftItChangedSinceOrGone) {
  FakeNow machine;
  // The folder record below sets no time, yet it is judged as left, so a folder only has to exist
  // as a folder now.
  machine.files["C:\\App"] = {true, 0, 5};
  machine.files["C:\\App\\same.dll"] = {false, 10, 100};
  // The recorded size is 10 and the machine now has 12, which makes this record changed.
  machine.files["C:\\App\\settings.ini"] = {false, 12, 100};
  // Only the time differs, 100 recorded against 101 now, and this is also enough to make it
  // changed.
  machine.files["C:\\App\\touched.ini"] = {false, 10, 101};
  machine.files["C:\\App\\now a folder"] = {true, 0, 1};
  machine.keys[{kTraceHKCU, "Software\\App"}] = true;
  machine.values[{kTraceHKCU, "Software\\App", "Kept"}] = {1, "a"};
  machine.values[{kTraceHKCU, "Software\\App", "Edited"}] = {1, "b"};
  // The data "a" matches, but type 2 against the recorded 1 makes this value changed.
  machine.values[{kTraceHKCU, "Software\\App", "Retyped"}] = {2, "a"};
  machine.values[{kTraceHKLM, "Software\\Shared", "Theme"}] = {1, "green"};
  // The machine holds "user's" while the changed-value record expects "install's", so this value
  // is changed.
  machine.values[{kTraceHKLM, "Software\\Shared", "Mode"}] = {1, "user's"};

  const auto file = [](const char* path, std::uint64_t size, std::uint64_t time) {
    TraceRecord r = Make(TraceRecordKind::kCreatedFile, path);
    r.size = size, r.time = time;
    return r;
  };
  const auto value = [](TraceRecordKind kind, int root, const char* key, const char* name, const char* data) {
    TraceRecord r = Make(kind, key, root, name);
    // oldType and oldData never match the machine. "Kept" is still as left, so only type and data
    // are compared against what is there now.
    r.type = 1, r.data = data, r.oldType = 1, r.oldData = "old";
    return r;
  };
  const struct {
    TraceRecord record;
    TraceEvidenceState state;
  } cases[] = {
      {Make(TraceRecordKind::kCreatedFolder, "C:\\App"), TraceEvidenceState::kAsLeft},
      {Make(TraceRecordKind::kCreatedFolder, "C:\\App\\same.dll"), TraceEvidenceState::kGone},
      {Make(TraceRecordKind::kCreatedFolder, "C:\\Gone"), TraceEvidenceState::kGone},
      {file("C:\\App\\same.dll", 10, 100), TraceEvidenceState::kAsLeft},
      {file("C:\\App\\settings.ini", 10, 100), TraceEvidenceState::kChanged},
      {file("C:\\App\\touched.ini", 10, 100), TraceEvidenceState::kChanged},
      {file("C:\\App\\now a folder", 10, 100), TraceEvidenceState::kGone},
      {file("C:\\App\\gone.dll", 10, 100), TraceEvidenceState::kGone},
      {Make(TraceRecordKind::kCreatedKey, "Software\\App", kTraceHKCU), TraceEvidenceState::kAsLeft},
      {Make(TraceRecordKind::kCreatedKey, "Software\\App", kTraceHKLM), TraceEvidenceState::kGone},
      {value(TraceRecordKind::kCreatedValue, kTraceHKCU, "Software\\App", "Kept", "a"),
       TraceEvidenceState::kAsLeft},
      {value(TraceRecordKind::kCreatedValue, kTraceHKCU, "Software\\App", "Edited", "a"),
       TraceEvidenceState::kChanged},
      {value(TraceRecordKind::kCreatedValue, kTraceHKCU, "Software\\App", "Retyped", "a"),
       TraceEvidenceState::kChanged},
      {value(TraceRecordKind::kCreatedValue, kTraceHKCU, "Software\\App", "Deleted", "a"),
       TraceEvidenceState::kGone},
      {value(TraceRecordKind::kChangedValue, kTraceHKLM, "Software\\Shared", "Theme", "green"),
       TraceEvidenceState::kAsLeft},
      {value(TraceRecordKind::kChangedValue, kTraceHKLM, "Software\\Shared", "Mode", "install's"),
       TraceEvidenceState::kChanged},
      {Make(TraceRecordKind::kEntry, "App"), TraceEvidenceState::kGone},
  };
  // One TraceNow serves every case, because FakeNow does not change while the cases run.
  const TraceNow now = machine.Now();
  for (const auto& c : cases) {
    // The encoder is used only to print the record when an expectation fails.
    TraceEncoder encoder;
    EXPECT_EQ(c.state, TraceEvidence_StateOf(c.record, now)) << encoder.Record(c.record);
  }
}

TEST(TraceEvidence, WindowsInstallersBookkeepingIsMarkedAndEntriesAndChangedFilesAreNoEvidence) {
  // The Windows folder is passed in, and the lowercase "c:\windows\installer" path still matches
  // it, so the folder comparison ignores case.
  const std::string windows = "C:\\Windows";
  const struct {
    TraceRecord record;
    bool bookkeeping;
  } cases[] = {
      {Make(TraceRecordKind::kCreatedKey, "Software\\Classes\\Installer\\Products\\D4C3", kTraceHKLM), true},
      {Make(TraceRecordKind::kCreatedValue, "SOFTWARE\\Classes\\Installer", kTraceHKLM64, "x"), true},
      {Make(TraceRecordKind::kCreatedKey,
            "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\D4C3",
            kTraceHKLM),
       true},
      {Make(TraceRecordKind::kCreatedKey, "Software\\Microsoft\\Installer\\Products\\D4C3", kTraceHKCU),
       true},
      {Make(TraceRecordKind::kCreatedFile, "c:\\windows\\installer\\9408.msi"), true},
      {Make(TraceRecordKind::kCreatedKey, "Software\\Classes\\InstallerHelper", kTraceHKLM), false},
      {Make(TraceRecordKind::kCreatedKey, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{7E2B}",
            kTraceHKLM),
       false},
      {Make(TraceRecordKind::kCreatedFile, "C:\\Windows\\Installers.txt"), false},
      {Make(TraceRecordKind::kCreatedFolder, "C:\\Program Files\\Installer"), false},
  };
  // The rules shown are: key prefixes under Classes\Installer, CurrentVersion\Installer\UserData
  // and HKCU Microsoft\Installer count in any case and on HKLM64 too. InstallerHelper,
  // Installers.txt and another Installer folder do not count, so a prefix must end at a path
  // separator.
  for (const auto& c : cases)
    EXPECT_EQ(c.bookkeeping, TraceEvidence_IsBookkeeping(c.record, windows)) << c.record.path;

  TraceRecord changedFile = Make(TraceRecordKind::kChangedFile, "C:\\Windows\\System32\\shared.dll");
  // There are four records in. The kEntry and kChangedFile records produce no item, the
  // bookkeeping key is kept and marked, and the plain key follows in input order.
  const std::vector<TraceEvidence> items =
      TraceEvidence_Of({Make(TraceRecordKind::kEntry, "App"), changedFile, cases[0].record, cases[5].record},
                       "t.txt", 0, windows, FakeNow().Now());
  ASSERT_EQ(2u, items.size());
  EXPECT_TRUE(items[0].bookkeeping);
  EXPECT_FALSE(items[1].bookkeeping);
  // Each item carries the trace path it was read from, as given by the caller.
  EXPECT_EQ("t.txt", items[1].tracePath);
}

TEST(TraceEvidence, FilesWrittenAfterTheInstallerFinishedAreTheFirstRuns) {
  // With finished = 1,000,000,000 and a step of 10,000,000, the files are at 990,000,000,
  // 1,010,000,000 and 1,020,000,000. Only the last one counts as written by the first run.
  const std::uint64_t finished = 1000000000ull;
  const std::uint64_t second = 10000000ull;
  std::vector<TraceRecord> records;
  for (std::uint64_t time : {finished - second, finished + second, finished + 2 * second}) {
    TraceRecord file = Make(TraceRecordKind::kCreatedFile, "C:\\App\\f" + std::to_string(time));
    file.time = time;
    records.push_back(file);
  }
  records.push_back(Make(TraceRecordKind::kCreatedFolder, "C:\\App"));
  const std::vector<TraceEvidence> items =
      TraceEvidence_Of(records, "t", finished, "C:\\Windows", FakeNow().Now());
  ASSERT_EQ(4u, items.size());
  EXPECT_FALSE(items[0].byFirstRun);
  EXPECT_FALSE(items[1].byFirstRun) << "within the second the finish time was cut to";
  EXPECT_TRUE(items[2].byFirstRun);
  // The folder record is never marked, since it carries no file time.
  EXPECT_FALSE(items[3].byFirstRun);
  // A finish time of 0 disables the first-run mark even for the latest file.
  EXPECT_FALSE(TraceEvidence_Of(records, "t", 0, "C:\\Windows", FakeNow().Now())[2].byFirstRun)
      << "unknown finish time";
}

// A folder the install made that is no folder now (gone, or a link the machine's reader no longer
// reports) takes what the trace names inside it along, whatever answers at those paths: through a
// link they lead somewhere else.
TEST(TraceEvidence, WhatLayInsideAFolderThatIsGoneIsGoneToo) {
  FakeNow machine;
  machine.files["C:\\App"] = {true, 0, 5};
  machine.files["C:\\App\\Linked\\inner.dat"] = {false, 10, 100};  // answers through the link
  machine.files["C:\\App\\Linkedness.dat"] = {false, 10, 100};     // a sibling, not inside
  machine.files["C:\\App\\kept.dat"] = {false, 10, 100};
  std::vector<TraceRecord> records = {Make(TraceRecordKind::kCreatedFolder, "C:\\App"),
                                      Make(TraceRecordKind::kCreatedFolder, "c:\\app\\LINKED"),
                                      Make(TraceRecordKind::kCreatedFile, "C:\\App\\Linked\\inner.dat"),
                                      Make(TraceRecordKind::kCreatedFile, "C:\\App\\Linkedness.dat"),
                                      Make(TraceRecordKind::kCreatedFile, "C:\\App\\kept.dat")};
  // The files get the same size and time the fake reports, so only the folder rule can make one of
  // them gone.
  for (std::size_t i = 2; i < records.size(); ++i) records[i].size = 10, records[i].time = 100;
  const std::vector<TraceEvidence> items = TraceEvidence_Of(records, "t", 0, "C:\\Windows", machine.Now());
  ASSERT_EQ(5u, items.size());
  const TraceEvidenceState expected[] = {TraceEvidenceState::kAsLeft, TraceEvidenceState::kGone,
                                         TraceEvidenceState::kGone, TraceEvidenceState::kAsLeft,
                                         TraceEvidenceState::kAsLeft};
  // "Linkedness.dat" shares the text prefix but not the separator, so it stays as left.
  for (std::size_t i = 0; i < items.size(); ++i)
    EXPECT_EQ(expected[i], items[i].state) << items[i].record.path;
}

TEST(TraceEvidence, AnItemNamedByTwoTracesIsKeptOnceFromTheNewest) {
  // newer and older name one file in two cases. value and sameNameOtherKind name one value in two
  // cases, once as changed and once as created.
  TraceEvidence newer, older, olderOnly, value, sameNameOtherKind;
  newer.record = Make(TraceRecordKind::kCreatedFile, "C:\\App\\app.exe");
  newer.tracePath = "new";
  older.record = Make(TraceRecordKind::kCreatedFile, "c:\\app\\APP.EXE");
  older.tracePath = "old";
  olderOnly.record = Make(TraceRecordKind::kCreatedFolder, "C:\\App\\old plugin");
  value.record = Make(TraceRecordKind::kChangedValue, "Software\\App", kTraceHKCU, "Mode");
  sameNameOtherKind.record = Make(TraceRecordKind::kCreatedValue, "software\\app", kTraceHKCU, "mode");
  TraceEvidence key;
  key.record = Make(TraceRecordKind::kCreatedKey, "Software\\App", kTraceHKCU);
  // The traces are given newest first. The newest trace's items come first in their order, then
  // older items not already seen.
  const std::vector<TraceEvidence> merged =
      TraceEvidence_Merge({{newer, value, key}, {older, olderOnly, sameNameOtherKind}});
  // Six items become four. The file is kept once, from "new". The created and changed records of
  // one value count as one item. The key at the value's path stays separate.
  ASSERT_EQ(4u, merged.size());
  EXPECT_EQ("new", merged[0].tracePath);
  EXPECT_EQ(TraceRecordKind::kChangedValue, merged[1].record.kind);
  EXPECT_EQ(TraceRecordKind::kCreatedKey, merged[2].record.kind);
  EXPECT_EQ("C:\\App\\old plugin", merged[3].record.path);
}

}  // namespace
