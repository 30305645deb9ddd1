// Tracing an install on the real file system and registry (a scratch folder and the registry sandbox),
// with a stand-in installer started as a child process: what the trace holds, where it is kept, and
// what is left when something goes wrong.
#include "workflows/trace_session_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/trace_store_win.h"
#include "catalogue/registry_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "workflows/trace_install.h"
#include "workflows/trace_walk_win.h"

namespace {

std::string Installer() {
  const std::string self = SelfExePath();
  return self.substr(0, self.find_last_of('\\') + 1) + "trace_installer.exe";
}

// Records as lines without their file times (which the test cannot know), sorted.
std::vector<std::string> Lines(const std::vector<TraceRecord>& records) {
  std::vector<std::string> lines;
  // The record is taken by value, so clearing its time here leaves the caller's vector untouched.
  // Only created-file records have their time set to zero.
  for (TraceRecord record : records) {
    if (record.kind == TraceRecordKind::kCreatedFile) record.time = 0;
    TraceEncoder encoder;
    const std::string line = encoder.Record(record);
    // Drops the encoder's last two characters, so the expected lines in the tests are written
    // without them.
    lines.push_back(line.substr(0, line.size() - 2));
  }
  // Sorting makes the comparison independent of the order in which the walkers report changes.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// "A" as the registry holds REG_SZ text: UTF-16LE with its terminator, in hex.
std::string HexText(const std::string& ascii) {
  // Each ASCII character becomes its two hex digits followed by "00" for the high byte, and "0000"
  // closes the string. For example, "1" (0x31) gives "3100" + "0000" = "31000000". This holds only
  // for ASCII input.
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (char c : ascii) hex += std::string{kHex[(c >> 4) & 15], kHex[c & 15]} + "00";
  return hex + "0000";
}

class TraceSessionTest : public ::testing::Test {
 protected:
  // Backups and the trace store are pointed at a scratch folder before anything is traced, so each
  // test starts with an empty traces folder.
  void SetUp() override {
    Backup_SetDirectoryForTests(backups.path().c_str());
    programFiles = root.path() + "\\Program Files";
    appData = root.path() + "\\AppData";
    TracePlaces places;
    places.folders = {programFiles, appData};
    // Anything under AppData\Temp is skipped, so the installer's setup.log never shows up in the
    // trace.
    places.skip = {appData + "\\Temp"};
    places.keys = {{kTraceHKLM, "Software", {}}, {kTraceHKCU, "Software", {}}};
    TraceWalk_SetPlacesForTests(&places);
    // These files and values exist before the snapshot, so they count as already there. other.exe
    // also makes Vendor an existing folder, so only Vendor\App can be reported as created.
    root.Touch("Program Files\\Vendor\\Other\\other.exe");
    root.Touch("AppData\\Temp\\old.tmp");
    RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, "Software\\Vendor\\Other", {"Path", "C:\\Other"});
    // Count starts at "1" so that the installer's "/value:...|Count|2" shows up as a changed
    // value, not a created one.
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Shared", {"Count", "1"});
  }
  void TearDown() override {
    // Both overrides are cleared so later tests go back to the real places and backup folder.
    TraceWalk_SetPlacesForTests(nullptr);
    Backup_SetDirectoryForTests(nullptr);
  }
  // The child's view of a key of the sandbox's machine or user root.
  std::string ForChild(const char* root, const std::string& path) {
    // The child writes through the sandbox's scratch path, with "HKLM" or "HKCU" as the first
    // segment under it. The trace then reports those writes under the real root names.
    return sandbox.ScratchPath() + "\\" + root + "\\" + path;
  }
  // The whole run, as /trace does it; the trace's path or "" when it failed.
  std::string Trace(const std::string& arguments, TraceResult* result = nullptr,
                    std::vector<TraceRecord>* entries = nullptr) {
    TraceSession session;
    std::string error, path;
    std::vector<TraceRecord> appeared;
    // RecordBefore takes the snapshot and Start launches the child. If either fails, the && stops
    // at once and ok stays false.
    bool ok = session.RecordBefore(Installer(), arguments, nullptr, &error) && session.Start(&error);
    // A failed start waits 0 ms instead of 30 s, since there is no child to wait for.
    const bool ended = session.Wait(ok ? 30000 : 0);
    // The first argument is "timed out", so a child that did not end in time is judged as such
    // whatever its exit code.
    const TraceResult judged = Trace_ResultOf(!ended, session.exitCode());
    // RecordAfter runs only after a good start and wait. Otherwise path stays empty, and that is
    // what the caller sees.
    ok = ok && session.RecordAfter(judged, nullptr, &path, &appeared, &error);
    EXPECT_TRUE(ok) << error;
    if (result) *result = judged;
    if (entries) *entries = appeared;
    return path;
  }
  std::vector<std::string> TracesFolder() { return NamesIn(TraceStore_Folder() + "\\*"); }

  RegistrySandbox sandbox;
  TempDir root, backups;
  std::string programFiles, appData;
};

TEST_F(TraceSessionTest, TheTraceHoldsExactlyWhatTheInstallerAddedAndTheEntryItRegistered) {
  const std::string uninstallKey = std::string(kTraceUninstallKey) + "\\App";
  std::vector<TraceRecord> entries;
  TraceResult result;
  const std::string path =
      Trace("\"/file:" + programFiles + "\\Vendor\\App\\app.exe\" \"/file:" + appData +
                "\\Temp\\setup.log\" \"/value:" + ForChild("HKLM", uninstallKey) +
                "|DisplayName|App One\" \"/value:" + ForChild("HKCU", "Software\\Shared") + "|Count|2\"",
            &result, &entries);
  ASSERT_FALSE(path.empty());
  // The first trace in an empty store gets number 0000.
  EXPECT_EQ(TraceStore_Folder() + "\\trace0000.txt", path);
  EXPECT_EQ((std::vector<std::string>{"trace0000.txt"}), TracesFolder()) << "nothing else left there";
  EXPECT_EQ(TraceResultKind::kOk, result.kind);

  TraceHeader header;
  std::vector<TraceRecord> records;
  ASSERT_TRUE(TraceStore_Read(
      path, [&header](const TraceHeader& h) { header = h; },
      [&records](const TraceRecord& r) { records.push_back(r); }));
  EXPECT_EQ(Installer(), header.installer);
  EXPECT_TRUE(Trace_IsTimeText(header.started) && header.started <= header.finished);
  // Neither the Vendor folder nor setup.log is listed. The entry line comes from the new uninstall
  // key's DisplayName.
  EXPECT_EQ((std::vector<std::string>{
                "changed\tvalue\tHKCU\\Software\\Shared\tCount\t1\t" + HexText("1") + "\t1\t" + HexText("2"),
                "created\tfile\t" + programFiles + "\\Vendor\\App\\app.exe\t9\t0000000000000000",
                "created\tfolder\t" + programFiles + "\\Vendor\\App",
                "created\tkey\tHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App",
                "created\tvalue\tHKLM\\" + uninstallKey + "\tDisplayName\t1\t" + HexText("App One"),
                "entry\tHKLM:App\tApp One",
            }),
            Lines(records))
      << "the vendor folder and the other program's file existed; the temporary folder is no place";
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ("App One", entries[0].name);

  TraceSummary summary;
  // The lookup finds "App" from "app", so entry names match without regard to case.
  ASSERT_TRUE(TraceStore_FindForEntry(kTraceHKLM, "app", &summary));
  EXPECT_EQ(path, summary.path);
  EXPECT_EQ(1u, summary.createdFiles);
  EXPECT_EQ(1u, summary.createdKeys);
  EXPECT_EQ("App One", TraceSummary_Name(summary));
  // The entry was registered under HKLM, so the same name under HKCU finds nothing.
  EXPECT_FALSE(TraceStore_FindForEntry(kTraceHKCU, "App", &summary)) << "another uninstall key";

  // An empty command line still makes a trace. It takes 0001 because 0000 is already used.
  const std::string second = Trace("");
  EXPECT_EQ(TraceStore_Folder() + "\\trace0001.txt", second) << "the first free number";
}

TEST_F(TraceSessionTest, AFailedInstallerIsTracedWithItsCodeAndAnInstallerThatCannotStartLeavesNothing) {
  TraceResult result;
  // /exit:1603 makes the child end with that code after creating its file. The run is still
  // traced, and the result is kept in the header.
  const std::string path = Trace("\"/file:" + programFiles + "\\Half\\half.dll\" /exit:1603", &result);
  EXPECT_EQ((TraceResult{TraceResultKind::kFailed, 1603}), result);
  TraceHeader header;
  ASSERT_TRUE(TraceStore_Read(
      path, [&header](const TraceHeader& h) { header = h; }, nullptr));
  EXPECT_EQ(result, header.result);

  TraceSession session;
  std::string error;
  // RecordBefore succeeds even for a missing program, because only Start tries to launch it.
  ASSERT_TRUE(session.RecordBefore(root.File("missing setup.exe"), "", nullptr, &error));
  EXPECT_FALSE(session.Start(&error));
  EXPECT_NE(std::string::npos, error.find("could not be started")) << error;
  // Abandon discards the snapshot taken by RecordBefore. Only the earlier trace may remain in the
  // folder.
  session.Abandon();
  EXPECT_EQ((std::vector<std::string>{"trace0000.txt"}), TracesFolder()) << "no snapshot left behind";
}

TEST_F(TraceSessionTest, ACancelledRecordingKeepsNothing) {
  TraceSession session;
  std::string error, path;
  ASSERT_TRUE(session.RecordBefore(Installer(), "", nullptr, &error));
  ASSERT_TRUE(session.Start(&error));
  ASSERT_TRUE(session.Wait(30000));
  std::vector<TraceRecord> entries;
  // A callback that always returns false cancels the recording. RecordAfter then fails but leaves
  // error empty.
  EXPECT_FALSE(session.RecordAfter(
      Trace_ResultOf(false, 0), [](const std::string&, std::uint64_t) { return false; }, &path, &entries,
      &error));
  EXPECT_EQ("", error) << "a cancel is no failure";
  session.Abandon();
  EXPECT_TRUE(TracesFolder().empty());
  // Cancelling during the snapshot works the same way: false, no error, nothing written.
  EXPECT_FALSE(session.RecordBefore(
      Installer(), "", [](const std::string&, std::uint64_t) { return false; }, &error));
  EXPECT_EQ("", error);
  EXPECT_TRUE(TracesFolder().empty());
}

TEST_F(TraceSessionTest, ATraceChangedAfterWritingOrCutShortIsRefusedEverywhere) {
  const std::string path = Trace("\"/value:" + ForChild("HKLM", std::string(kTraceUninstallKey) + "\\App") +
                                 "|DisplayName|App One\"");
  std::string text;
  {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // GetFileSize with a null high word gives only the low 32 bits, which is enough for a small
    // trace.
    text.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
  }
  TraceSummary summary;
  // Confirms the untouched trace is found, so the refusals below come from the rewritten bytes.
  ASSERT_TRUE(TraceStore_FindForEntry(kTraceHKLM, "App", &summary));
  const auto rewrite = [&path](const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  };
  std::string changed = text;
  // Turns the first "App One" into "Bpp One", leaving the length unchanged.
  changed[changed.find("App One")] = 'B';
  // The second bad copy is the text cut just before its last "end\t", so the closing record is
  // gone.
  for (const std::string& bad : {changed, text.substr(0, text.rfind("end\t"))}) {
    rewrite(bad);
    EXPECT_FALSE(TraceStore_Read(path, nullptr, nullptr));
    EXPECT_TRUE(TraceStore_List().empty());
    EXPECT_FALSE(TraceStore_FindForEntry(kTraceHKLM, "App", &summary));
  }
  // Writing the original bytes back makes the trace findable again.
  rewrite(text);
  EXPECT_TRUE(TraceStore_FindForEntry(kTraceHKLM, "App", &summary));
}

TEST_F(TraceSessionTest, TheNewestTraceOfAnEntryIsTheOneItGoesBy) {
  // Writes a trace directly with the given start time, one entry record under the given key, and
  // `files` records left at their default kind. The createdFiles count of 3 below shows that the
  // default kind is counted as a created file.
  const auto write = [](const std::string& started, const std::string& key, std::uint64_t files) {
    TraceFileWriter writer;
    TraceHeader header;
    header.installer = "C:\\setup.exe";
    header.started = header.finished = started;
    EXPECT_TRUE(writer.Open() && writer.Header(header));
    TraceRecord entry;
    entry.kind = TraceRecordKind::kEntry;
    entry.path = key;
    entry.name = "Pipit";
    writer.Record(entry);
    for (std::uint64_t i = 0; i < files; ++i) {
      TraceRecord file;
      file.path = "C:\\f" + std::to_string(i);
      writer.Record(file);
    }
    std::string path;
    EXPECT_TRUE(writer.Commit(&path));
    return path;
  };
  write("2024-01-02 00:00:00", "Pipit", 1);
  // The newest start time is written second and keyed in upper case. The pick therefore follows
  // the start time, not the write order or the file number, and ignores case.
  const std::string newest = write("2024-03-01 00:00:00", "PIPIT", 3);
  write("2024-02-01 00:00:00", "Pipit", 2);
  TraceSummary summary;
  ASSERT_TRUE(TraceStore_FindForEntry(kTraceHKLM, "pipit", &summary));
  EXPECT_EQ(newest, summary.path);
  EXPECT_EQ(3u, summary.createdFiles);
  // All three traces stay listed; only the lookup prefers the newest.
  EXPECT_EQ(3u, TraceStore_List().size());
}

// The real walkers: names in any script arrive as UTF-8, registry text as the registry holds it, and a
// registry link is seen as one and not entered.
TEST_F(TraceSessionTest, TheWalkersReadNamesInAnyScriptAndNeverEnterARegistryLink) {
  const std::string greek = "\xce\xb1\xce\xb2\xce\xb3";  // αβγ
  // The file is created through the wide API, so its name is stored as true UTF-16. It must come
  // back as the UTF-8 bytes above.
  HANDLE file = CreateFileW((TraceWalk_Wide(programFiles) + L"\\\x03b1\x03b2\x03b3.txt").c_str(),
                            GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  CloseHandle(file);
  TraceDiskFolders folders;
  std::vector<TraceFileItem> items;
  ASSERT_EQ(TraceListing::kListed, folders.List(programFiles, &items));
  EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                          [&](const TraceFileItem& i) { return i.name == greek + ".txt"; }));
  EXPECT_EQ(TraceListing::kMissing, folders.List(root.File("no such folder"), &items));
  // A missing folder and a path below a missing folder both report kMissing.
  EXPECT_EQ(TraceListing::kMissing, folders.List(root.File("no such folder\\deeper"), &items));

  RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, "Software\\Target", {"v", "x"});
  // Link is a registry link whose target is Software\Target.
  RegistrySandbox::LinkAt(HKEY_LOCAL_MACHINE, "Software\\Link", HKEY_LOCAL_MACHINE, "Software\\Target");
  TraceMachineRegistry registry;
  bool missing = true;
  std::unique_ptr<TraceKey> software = registry.OpenPlace(kTraceHKLM, "Software", &missing);
  ASSERT_TRUE(software);
  EXPECT_FALSE(missing);
  EXPECT_FALSE(registry.OpenPlace(kTraceHKLM, "Software\\No Such Key", &missing));
  EXPECT_TRUE(missing);
  bool link = false;
  // Opening a link yields no key and sets the flag, so the walker never descends into the target
  // through it.
  EXPECT_FALSE(software->Open("Link", &link));
  EXPECT_TRUE(link);
  std::unique_ptr<TraceKey> target = software->Open("Target", &link);
  ASSERT_TRUE(target);
  EXPECT_FALSE(link);
  std::vector<TraceValueItem> values;
  ASSERT_TRUE(target->Values(&values));
  ASSERT_EQ(1u, values.size());
  // "x" as stored REG_SZ data: 'x' and its zero high byte, then the two-byte terminator, four
  // bytes in all.
  EXPECT_EQ(std::string("x\0\0\0", 4), values[0].data);
}

}  // namespace
