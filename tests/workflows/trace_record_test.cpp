// Recording an install over a machine made of plain maps: what the second walk reports against the
// snapshot of the first, and what it does not (what existed before, what could not be read, what lies
// behind a junction or a registry link).
#include "workflows/trace_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Files ---------------------------------------------------------------------------------------------
struct FakeDisk : TraceFolders {
  // Ordered by whole path. List therefore produces a fixed order, which it then reverses.
  std::map<std::string, TraceFileItem> items;  // whole path -> item
  std::set<std::string> unreadable;
  // Missing is checked before unreadable, so a folder in both sets is reported missing.
  std::set<std::string> missing;
  // Failed listings are included, which lets the tests prove that some folders were never even
  // asked for.
  std::vector<std::string> listed;  // every folder listed, in order

  void Folder(const std::string& path, std::uint32_t extra = 0) {
    // Folders get size and time 0. extra adds further attributes, such as the reparse-point bit.
    items[path] = {Name(path), kTraceAttributeFolder | extra, 0, 0};
  }
  void File(const std::string& path, std::uint64_t size, std::uint64_t time = 100) {
    items[path] = {Name(path), 0x20, size, time};
  }
  // Removes the path and everything below it. The "\" suffix keeps "C:\A" from also removing
  // "C:\AB".
  void Remove(const std::string& path) {
    for (auto it = items.begin(); it != items.end();)
      it = it->first == path || it->first.rfind(path + "\\", 0) == 0 ? items.erase(it) : std::next(it);
  }
  // With no backslash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  static std::string Name(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

  TraceListing List(const std::string& folder, std::vector<TraceFileItem>* out) override {
    listed.push_back(folder);
    if (missing.count(folder)) return TraceListing::kMissing;
    if (unreadable.count(folder)) return TraceListing::kUnreadable;
    out->clear();
    // Only direct children are listed: the path starts with folder plus "\" and has no further
    // backslash after that.
    for (const auto& [path, item] : items)
      if (path.size() > folder.size() && path.rfind(folder + "\\", 0) == 0 &&
          path.find('\\', folder.size() + 1) == std::string::npos)
        out->push_back(item);
    std::reverse(out->begin(), out->end());  // the recorder must not rely on the platform's order
    return TraceListing::kListed;
  }
};

// Registry ------------------------------------------------------------------------------------------
struct FakeKeyData {
  // Starts at 1, and Key and Set increase it. The recorder compares this time between its two
  // walks.
  std::uint64_t time = 1;
  std::map<std::string, TraceValueItem> values;
  std::map<std::string, FakeKeyData> subkeys;
  // Open reports a link through its flag and never enters it. An unreadable key opens as null
  // without setting the flag.
  bool link = false;
  bool unreadable = false;
};

struct FakeRegistry : TraceRegistry {
  FakeKeyData roots[kTraceRootCount];
  // Counts reads by the handle's name, such as "HKLM\Software\A". Tests use it to prove which keys
  // had their values read again.
  std::map<std::string, int> valueReads;  // "HKLM\path" -> Values() calls

  // Walks the path, creating each missing part, and returns the deepest key. Example: Key(HKLM,
  // "Software\A") on an empty root raises the root's time for "Software" and Software's time for
  // "A".
  FakeKeyData& Key(int root, const std::string& path) {
    FakeKeyData* key = &roots[root];
    std::size_t start = 0;
    while (start <= path.size()) {
      const std::size_t slash = path.find('\\', start);
      const std::string part =
          path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (!key->subkeys.count(part)) ++key->time;  // a new direct subkey changes the parent's time
      key = &key->subkeys[part];
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return *key;
  }
  void Set(int root, const std::string& path, const std::string& name, std::uint32_t type,
           const std::string& data, bool touch = true) {
    FakeKeyData& key = Key(root, path);
    key.values[name] = {name, type, data};
    if (touch) ++key.time;
  }

  struct Handle : TraceKey {
    FakeRegistry* registry;
    FakeKeyData* key;
    std::string name;
    // name is the display path of the key. It is built from the root name and extended by Open
    // with each child.
    static std::unique_ptr<TraceKey> Make(FakeRegistry* registry, FakeKeyData* key, std::string name) {
      auto handle = std::make_unique<Handle>();
      handle->registry = registry;
      handle->key = key;
      handle->name = std::move(name);
      return handle;
    }
    bool Info(std::uint64_t* time, std::uint32_t* count) override {
      *time = key->time;
      *count = static_cast<std::uint32_t>(key->values.size());
      return true;
    }
    bool Values(std::vector<TraceValueItem>* out) override {
      ++registry->valueReads[name];
      out->clear();
      for (const auto& [n, v] : key->values) out->push_back(v);
      return true;
    }
    bool Subkeys(std::vector<std::string>* out) override {
      out->clear();
      for (const auto& [n, k] : key->subkeys) out->push_back(n);
      return true;
    }
    // An absent child returns null and leaves *link unset. A link or an unreadable child also
    // returns null, and *link tells those two apart.
    std::unique_ptr<TraceKey> Open(const std::string& sub, bool* link) override {
      auto it = key->subkeys.find(sub);
      if (it == key->subkeys.end()) return nullptr;
      *link = it->second.link;
      if (it->second.link || it->second.unreadable) return nullptr;
      return Make(registry, &it->second, name + "\\" + sub);
    }
  };

  // Walks without creating anything. *missing is true only when some part is absent. An unreadable
  // part returns null with *missing false.
  std::unique_ptr<TraceKey> OpenPlace(int root, const std::string& path, bool* missing) override {
    FakeKeyData* key = &roots[root];
    *missing = false;
    std::size_t start = 0;
    for (;;) {
      const std::size_t slash = path.find('\\', start);
      auto it = key->subkeys.find(
          path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
      *missing = it == key->subkeys.end();
      if (*missing || it->second.unreadable) return nullptr;
      key = &it->second;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return Handle::Make(this, key, std::string(Trace_RootName(root)) + "\\" + path);
  }
};

struct StringOut : TraceSnapshotOut {
  std::string bytes;
  bool Write(std::string_view more) override {
    bytes.append(more);
    return true;
  }
};
struct StringIn : TraceSnapshotIn {
  explicit StringIn(std::string b) : bytes(std::move(b)) {}
  std::string bytes;
  std::size_t at = 0;
  // Reads exactly size bytes or fails without advancing at. This lets truncated snapshots fail
  // cleanly.
  bool Read(char* buffer, std::size_t size) override {
    if (bytes.size() - at < size) return false;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
              bytes.begin() + static_cast<std::ptrdiff_t>(at + size), buffer);
    at += size;
    return true;
  }
};

// Records as the trace file writes them, sorted: a set to compare with.
std::vector<std::string> Lines(const std::vector<TraceRecord>& records) {
  std::vector<std::string> lines;
  for (const TraceRecord& record : records) {
    TraceEncoder encoder;
    std::string line = encoder.Record(record);
    // Drops the encoder's last two characters from each record. Sorting then makes the comparison
    // independent of the order of reports.
    lines.push_back(line.substr(0, line.size() - 2));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Widens each ASCII byte to UTF-16LE and adds a two-byte terminator. For example, "x" becomes 78
// 00 00 00, shown as "78000000".
std::string Utf16(const std::string& ascii) {
  std::string data;
  for (char c : ascii) data += c, data += '\0';
  return data + std::string(2, '\0');
}

class TraceRecordTest : public ::testing::Test {
 protected:
  // Two folders, plus Software under HKLM and HKCU, with no skips. Tests extend this set for the
  // nested, missing and skipped cases.
  TracePlaces Places() {
    TracePlaces places;
    places.folders = {"C:\\Program Files", "C:\\ProgramData"};
    places.keys = {{kTraceHKLM, "Software", {}}, {kTraceHKCU, "Software", {}}};
    return places;
  }
  // Builds a fresh recorder over the fixture's disk and registry and stores the first walk's
  // snapshot. After must use this same recorder.
  void Before(TracePlaces places) {
    recorder = std::make_unique<TraceRecorder>(disk, registry, std::move(places));
    StringOut out;
    ASSERT_TRUE(recorder->Snapshot(out));
    snapshot = out.bytes;
  }
  void Before() { Before(Places()); }
  std::vector<std::string> After() {
    StringIn in(snapshot);
    records.clear();
    // Replays the stored snapshot through a second walk and collects every reported record.
    EXPECT_TRUE(recorder->Compare(in, [this](const TraceRecord& r) { records.push_back(r); }));
    EXPECT_EQ(in.at, snapshot.size()) << "the whole snapshot is read";
    return Lines(records);
  }

  FakeDisk disk;
  FakeRegistry registry;
  std::unique_ptr<TraceRecorder> recorder;
  std::string snapshot;
  std::vector<TraceRecord> records;
};

TEST_F(TraceRecordTest, ReportsExactlyWhatAppearedOrChangedAndNothingThatWasThereBefore) {
  disk.Folder("C:\\Program Files");
  disk.Folder("C:\\Program Files\\Vendor");
  disk.Folder("C:\\Program Files\\Vendor\\Other");
  disk.File("C:\\Program Files\\Vendor\\Other\\other.exe", 10);
  disk.File("C:\\Program Files\\shared.dll", 50, 7);
  disk.File("C:\\Program Files\\old.txt", 1);
  disk.Folder("C:\\ProgramData");
  registry.Set(kTraceHKLM, "Software\\Vendor\\Other", "Path", 1, Utf16("C:\\Other"));
  registry.Set(kTraceHKCU, "Software\\Shared", "Count", 4, std::string("\x01\0\0\0", 4));
  registry.Set(kTraceHKCU, "Software\\Shared", "Keep", 1, Utf16("same"));
  Before();

  disk.Folder("C:\\Program Files\\Vendor\\App");
  disk.File("C:\\Program Files\\Vendor\\App\\app.exe", 1000, 200);
  disk.Folder("C:\\Program Files\\Vendor\\App\\data");
  disk.File("C:\\Program Files\\Vendor\\App\\data\\x.dat", 3, 201);
  disk.File("C:\\Program Files\\shared.dll", 60, 8);
  disk.Remove("C:\\Program Files\\old.txt");
  disk.Folder("C:\\ProgramData\\App");
  registry.Set(kTraceHKLM, "Software\\Vendor\\App", "", 1, Utf16("x"));
  registry.Key(kTraceHKLM, "Software\\Vendor\\App\\Empty");
  registry.Set(kTraceHKLM, std::string(kTraceUninstallKey) + "\\App", "DisplayName", 1, Utf16("App 1.0"));
  registry.Set(kTraceHKCU, "Software\\Shared", "Count", 4, std::string("\x02\0\0\0", 4));
  registry.Set(kTraceHKCU, "Software\\Shared", "New", 3, std::string("\xff", 1));

  // old.txt was removed but is not listed, so deletions are not reported. Vendor existed before,
  // so only App and its contents are new. The times 200 and 201 appear as C8 and C9. The empty
  // value name leaves an empty field.
  const std::vector<std::string> expected = {
      "changed\tfile\tC:\\Program Files\\shared.dll\t50\t0000000000000007\t60\t0000000000000008",
      "changed\tvalue\tHKCU\\Software\\Shared\tCount\t4\t01000000\t4\t02000000",
      "created\tfile\tC:\\Program Files\\Vendor\\App\\app.exe\t1000\t00000000000000C8",
      "created\tfile\tC:\\Program Files\\Vendor\\App\\data\\x.dat\t3\t00000000000000C9",
      "created\tfolder\tC:\\Program Files\\Vendor\\App",
      "created\tfolder\tC:\\Program Files\\Vendor\\App\\data",
      "created\tfolder\tC:\\ProgramData\\App",
      "created\tkey\tHKLM\\Software\\Microsoft",
      "created\tkey\tHKLM\\Software\\Microsoft\\Windows",
      "created\tkey\tHKLM\\Software\\Microsoft\\Windows\\CurrentVersion",
      "created\tkey\tHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
      "created\tkey\tHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App",
      "created\tkey\tHKLM\\Software\\Vendor\\App",
      "created\tkey\tHKLM\\Software\\Vendor\\App\\Empty",
      "created\tvalue\tHKCU\\Software\\Shared\tNew\t3\tFF",
      "created\tvalue\tHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App\tDisplayName\t1\t"
      "410070007000200031002E0030000000",
      "created\tvalue\tHKLM\\Software\\Vendor\\App\t\t1\t78000000",
  };
  EXPECT_EQ(expected, After());

  // The collector finds the new key below the uninstall key and names it from its UTF-16
  // DisplayName, decoded to "App 1.0".
  TraceEntryCollector entries;
  for (const TraceRecord& record : records) entries.Add(record);
  ASSERT_EQ(1u, entries.Entries().size());
  EXPECT_EQ(kTraceHKLM, entries.Entries()[0].root);
  EXPECT_EQ("App", entries.Entries()[0].path);
  EXPECT_EQ("App 1.0", entries.Entries()[0].name);
}

TEST_F(TraceRecordTest, NothingChangedGivesNothingAndTheSecondWalkReadsNoValuesOfKeysThatKeptTheirTime) {
  disk.Folder("C:\\Program Files\\A");
  disk.File("C:\\Program Files\\A\\a.exe", 5);
  registry.Set(kTraceHKLM, "Software\\A", "v", 1, Utf16("a"));
  registry.Set(kTraceHKLM, "Software\\B", "v", 1, Utf16("b"));
  Before();
  // Two keys hold values, and the snapshot read the values of both.
  EXPECT_EQ(2u, recorder->valuesRead());
  // A value changed without its key's time changing cannot happen on Windows: it proves the values
  // of such a key are taken from the snapshot, not read again.
  registry.Set(kTraceHKLM, "Software\\A", "v", 1, Utf16("changed unseen"), false);
  registry.Set(kTraceHKLM, "Software\\B", "v", 1, Utf16("changed"));
  // Clears the count so that only reads made by the second walk are counted.
  registry.valueReads.clear();
  const std::vector<std::string> lines = After();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(0u, lines[0].find("changed\tvalue\tHKLM\\Software\\B\tv\t1\t"));
  EXPECT_EQ(0, registry.valueReads["HKLM\\Software\\A"]);
  EXPECT_EQ(1, registry.valueReads["HKLM\\Software\\B"]);
  // Only B's time moved, so only B's values were read again, and A's unseen change is not
  // reported.
  EXPECT_EQ(1u, recorder->valuesRead());
}

TEST_F(TraceRecordTest, WhatCouldNotBeReadInEitherWalkIsNoEvidence) {
  disk.Folder("C:\\Program Files\\Locked");
  disk.Folder("C:\\Program Files\\LockedLater");
  disk.File("C:\\Program Files\\LockedLater\\old.txt", 1);
  // Locked cannot be listed in the first walk, so a file found in it later may have existed before
  // and is not reported.
  disk.unreadable = {"C:\\Program Files\\Locked"};
  registry.Key(kTraceHKLM, "Software\\Locked");
  registry.Key(kTraceHKLM, "Software\\Locked").unreadable = true;
  Before();
  // LockedLater cannot be listed in the second walk, so neither its new file nor its old one
  // produces a record.
  disk.unreadable = {"C:\\Program Files\\LockedLater"};
  disk.File("C:\\Program Files\\Locked\\existed-maybe.txt", 1);
  disk.File("C:\\Program Files\\LockedLater\\new.txt", 1);
  // A key unreadable at the snapshot is left out even after it becomes readable.
  registry.Key(kTraceHKLM, "Software\\Locked").unreadable = false;
  registry.Set(kTraceHKLM, "Software\\Locked\\Inner", "v", 1, Utf16("x"));
  // seen.txt proves that the walk went on past every failure.
  disk.File("C:\\Program Files\\seen.txt", 1, 1);
  EXPECT_EQ((std::vector<std::string>{"created\tfile\tC:\\Program Files\\seen.txt\t1\t0000000000000001"}),
            After());
}

TEST_F(TraceRecordTest, APlaceThatDidNotExistBeforeIsNewWithEverythingInIt) {
  // ProgramData is missing in the first walk, and System\Services is absent from the registry.
  // Both are then reported as created along with everything inside them.
  disk.missing = {"C:\\ProgramData"};
  TracePlaces places = Places();
  places.keys.push_back({kTraceHKLM, "System\\Services", {}});
  Before(places);
  disk.missing.clear();
  disk.Folder("C:\\ProgramData\\App");
  disk.File("C:\\ProgramData\\App\\state.dat", 2, 3);
  registry.Set(kTraceHKLM, "System\\Services\\AppService", "Start", 4, std::string("\x02\0\0\0", 4));
  EXPECT_EQ((std::vector<std::string>{
                "created\tfile\tC:\\ProgramData\\App\\state.dat\t2\t0000000000000003",
                "created\tfolder\tC:\\ProgramData", "created\tfolder\tC:\\ProgramData\\App",
                "created\tkey\tHKLM\\System\\Services", "created\tkey\tHKLM\\System\\Services\\AppService",
                "created\tvalue\tHKLM\\System\\Services\\AppService\tStart\t4\t02000000"}),
            After());
}

TEST_F(TraceRecordTest, JunctionsAndRegistryLinksAreRecordedWhereTheyAreButNeverEntered) {
  // The reparse-point folder exists before, and its contents are never entered in either walk.
  disk.Folder("C:\\Program Files\\Junction", kTraceAttributeReparsePoint);
  disk.File("C:\\Program Files\\Junction\\behind.txt", 1);
  registry.Key(kTraceHKLM, "Software\\Link").link = true;
  Before();
  disk.File("C:\\Program Files\\Junction\\new behind.txt", 1);
  disk.Folder("C:\\Program Files\\New Junction", kTraceAttributeReparsePoint);
  disk.File("C:\\Program Files\\New Junction\\inside.txt", 1);
  registry.Set(kTraceHKLM, "Software\\Link\\Inner", "v", 1, Utf16("x"));
  registry.Key(kTraceHKLM, "Software\\New Link").link = true;
  registry.Set(kTraceHKLM, "Software\\New Link\\Inner", "v", 1, Utf16("x"));
  // New links are reported once, as folder and key, and nothing behind them is reported.
  EXPECT_EQ((std::vector<std::string>{"created\tfolder\tC:\\Program Files\\New Junction",
                                      "created\tkey\tHKLM\\Software\\New Link"}),
            After());
  // The listing log shows that no junction was listed, including failed attempts.
  for (const std::string& folder : disk.listed)
    EXPECT_EQ(std::string::npos, folder.find("Junction")) << "listed " << folder;
}

TEST_F(TraceRecordTest, SkippedFoldersAndKeysAndNestedPlacesAreLeftOutOfBothWalks) {
  TracePlaces places = Places();
  // The trailing backslash and the case-only duplicate must both resolve to places already walked,
  // so Start Menu is reported once.
  places.folders.push_back("C:\\ProgramData\\Microsoft\\Start Menu\\");  // inside ProgramData
  places.folders.push_back("c:\\program files");                         // the same place again
  places.skip = {"C:\\ProgramData\\Temp"};
  places.keys[0].skip = {"Software\\Wow6432Node"};
  disk.Folder("C:\\ProgramData\\Temp");
  disk.Folder("C:\\ProgramData\\Microsoft");
  disk.Folder("C:\\ProgramData\\Microsoft\\Start Menu");
  registry.Key(kTraceHKLM, "Software");
  Before(places);
  disk.File("C:\\ProgramData\\Temp\\setup.log", 1, 1);
  disk.Folder("C:\\ProgramData\\Temp\\sub");
  disk.File("C:\\ProgramData\\Microsoft\\Start Menu\\App.lnk", 1, 1);
  registry.Set(kTraceHKLM, "Software\\Wow6432Node\\App", "v", 1, Utf16("x"));
  EXPECT_EQ((std::vector<std::string>{"created\tfile\tC:\\ProgramData\\Microsoft\\Start Menu\\App.lnk\t1\t"
                                      "0000000000000001"}),
            After())
      << "the Start menu once, nothing of the skipped folder or key";
  // A skipped folder is never even listed.
  EXPECT_EQ(0, std::count(disk.listed.begin(), disk.listed.end(), "C:\\ProgramData\\Temp"));
}

TEST_F(TraceRecordTest, NamesCompareWithoutRegardToCaseAndAFileReplacedByAFolderIsNew) {
  disk.File("C:\\Program Files\\README.TXT", 4, 9);
  // ÄRzte with Ä becomes ärzte with ä below. Case is ignored for non-ASCII letters too.
  disk.File("C:\\Program Files\\\xc3\x84rzte.txt", 4, 9);  // Ärzte
  disk.File("C:\\Program Files\\plugin", 4, 9);
  registry.Set(kTraceHKLM, "Software\\App", "Name", 1, Utf16("a"));
  Before();
  disk.Remove("C:\\Program Files\\README.TXT");
  disk.File("C:\\Program Files\\readme.txt", 4, 9);
  disk.Remove("C:\\Program Files\\\xc3\x84rzte.txt");
  disk.File("C:\\Program Files\\\xc3\xa4rzte.txt", 4, 9);  // ärzte
  disk.Remove("C:\\Program Files\\plugin");
  // The file turned into a folder of the same name, and it is reported as a new folder with its
  // contents. The file's disappearance is not reported.
  disk.Folder("C:\\Program Files\\plugin");
  disk.File("C:\\Program Files\\plugin\\p.dll", 1, 1);
  FakeKeyData& app = registry.Key(kTraceHKLM, "Software\\App");
  app.values.erase("Name");
  // The value is renamed only by case and its time is raised, so it is read again but still
  // matches.
  app.values["NAME"] = {"NAME", 1, Utf16("a")};
  ++app.time;
  EXPECT_EQ((std::vector<std::string>{"created\tfile\tC:\\Program Files\\plugin\\p.dll\t1\t0000000000000001",
                                      "created\tfolder\tC:\\Program Files\\plugin"}),
            After());
}

TEST_F(TraceRecordTest, ACancelledWalkAndADamagedSnapshotFail) {
  for (int i = 0; i < 1000; ++i) disk.File("C:\\Program Files\\f" + std::to_string(i), 1);
  TraceRecorder cancelled(disk, registry, Places());
  StringOut out;
  int reports = 0;
  EXPECT_FALSE(
      cancelled.Snapshot(out, [&reports](const std::string&, std::uint64_t) { return ++reports < 3; }));
  EXPECT_EQ(3, reports);

  Before();
  disk.File("C:\\Program Files\\new", 1);
  // Snapshots cut at 0 bytes, 5 bytes, half size and one byte short must all fail.
  for (std::size_t cut : {std::size_t{0}, std::size_t{5}, snapshot.size() / 2, snapshot.size() - 1}) {
    StringIn in(snapshot.substr(0, cut));
    EXPECT_FALSE(recorder->Compare(in, [](const TraceRecord&) {})) << cut;
  }
  TraceRecorder otherPlaces(disk, registry, TracePlaces{{"C:\\Other"}, {}, {}});
  StringIn in(snapshot);
  // A snapshot taken over other places must be rejected by this recorder.
  EXPECT_FALSE(otherPlaces.Compare(in, [](const TraceRecord&) {})) << "a snapshot of other places";
}

TEST(TraceEntryCollector, EntriesAreKeysDirectlyBelowAnUninstallKeyNamedByTheirDisplayName) {
  const std::string uninstall = kTraceUninstallKey;
  TraceEntryCollector collector;
  const auto add = [&collector](TraceRecordKind kind, int root, const std::string& path,
                                const std::string& name = "", std::uint32_t type = 0,
                                const std::string& data = "") {
    TraceRecord record;
    record.kind = kind;
    record.root = root;
    record.path = path;
    record.name = name;
    record.type = type;
    record.data = data;
    collector.Add(record);
  };
  // The lowercase uninstall path still counts, so the match with kTraceUninstallKey ignores case.
  add(TraceRecordKind::kCreatedKey, kTraceHKCU,
      "software\\microsoft\\windows\\currentversion\\uninstall\\{ABC}");
  // "Журнал" as UTF-16LE, then garbage after the NUL
  add(TraceRecordKind::kCreatedValue, kTraceHKCU, uninstall + "\\{ABC}", "DisplayName", 1,
      std::string("\x16\x04\x43\x04\x40\x04\x3d\x04\x30\x04\x3b\x04\0\0x\0", 16));
  // A DisplayName of type 4 is not text. The entry is kept, but its name is empty.
  add(TraceRecordKind::kCreatedKey, kTraceHKLM64, uninstall + "\\Nameless");
  add(TraceRecordKind::kCreatedValue, kTraceHKLM64, uninstall + "\\Nameless", "DisplayName", 4, "\x01\0\0\0");
  // A key two levels below is not an entry, and neither is the uninstall key itself.
  add(TraceRecordKind::kCreatedKey, kTraceHKLM, uninstall + "\\{ABC}\\Sub");
  add(TraceRecordKind::kCreatedKey, kTraceHKLM, uninstall);
  // "Uninstall" elsewhere does not count. Only the full uninstall key path does.
  add(TraceRecordKind::kCreatedKey, kTraceHKLM, "Software\\Other\\Uninstall\\X");
  const std::vector<TraceRecord> entries = collector.Entries();
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(TraceRecordKind::kEntry, entries[0].kind);
  EXPECT_EQ(kTraceHKCU, entries[0].root);
  EXPECT_EQ("{ABC}", entries[0].path);
  // The same six letters in UTF-8. Decoding stops at the first UTF-16 NUL, so the trailing 'x' is
  // dropped.
  EXPECT_EQ("\xd0\x96\xd1\x83\xd1\x80\xd0\xbd\xd0\xb0\xd0\xbb", entries[0].name);
  EXPECT_EQ(kTraceHKLM64, entries[1].root);
  EXPECT_EQ("Nameless", entries[1].path);
  EXPECT_EQ("", entries[1].name) << "a DisplayName that is no text names nothing";
}

}  // namespace
