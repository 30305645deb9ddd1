// Recording under WOW64, in the test session's throwaway 64-bit prefix (never a user's): the machine's
// 64-bit registry view and the 64-bit Program Files and system folder are places of their own, and
// what an installer writes in one view is recorded in that view only. The keys and the folder are
// named after this process and removed afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/machine_views_win.h"
#include "workflows/trace_record.h"
#include "workflows/trace_walk_win.h"

namespace {

// Each test starts with a key below Software that exists in both registry views with a "Before"
// value, and a new folder in the 64-bit Program Files; TearDown deletes the key in both views and
// the test's file and folder.
class Wow64Trace : public ::testing::Test {
 protected:
  // The process id keeps the names of concurrent test processes apart: process 4242 uses
  // Software\ReverezavivWow64Trace4242 and the folder "Reverezaviv Trace 4242".
  const std::string id = std::to_string(GetCurrentProcessId());
  const std::string key = "Software\\ReverezavivWow64Trace" + id;
  std::string folder;

  void SetUp() override {
    const char* throwaway = std::getenv("REVEREZAVIV_THROWAWAY_WOW64_PREFIX");
    char programFiles64[MAX_PATH] = "";
    // Two things must hold: the variable is exactly "1", and ProgramW6432 can be read
    // (GetEnvironmentVariableA returns 0 when it is not set). Otherwise the test is skipped before
    // anything is created.
    if (!throwaway || std::string(throwaway) != "1" ||
        !GetEnvironmentVariableA("ProgramW6432", programFiles64, sizeof programFiles64))
      GTEST_SKIP() << "needs the throwaway 64-bit prefix of the test session";
    folder = std::string(programFiles64) + "\\Reverezaviv Trace " + id;
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    // The key exists in both views before any snapshot, so the tests' later writes at this key are
    // recorded as created values, not as a created key.
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) SetMachineText(view, key, "Before", "x");
  }
  void TearDown() override {
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) DeleteMachineKey(view, key);
    // folder is still empty when SetUp skipped before naming it, so nothing in Program Files is
    // touched then.
    if (!folder.empty()) {
      // The file goes first, because RemoveDirectoryA fails on a folder that still holds it.
      DeleteFileA((folder + "\\tool64.exe").c_str());
      RemoveDirectoryA(folder.c_str());
    }
  }
};

}  // namespace

TEST_F(Wow64Trace, TheMachinesPlacesIncludeThe64BitViewAndFolders) {
  const TracePlaces places = TraceWalk_MachinePlaces();
  const auto hasKey = [&places](int root) {
    return std::any_of(places.keys.begin(), places.keys.end(),
                       [root](const TraceKeyPlace& p) { return p.root == root && p.path == "Software"; });
  };
  EXPECT_TRUE(hasKey(kTraceHKLM));
  EXPECT_TRUE(hasKey(kTraceHKLM64));
  EXPECT_TRUE(hasKey(kTraceHKCU));
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, MAX_PATH);
  // Under WOW64 a 32-bit process reaches the 64-bit system folder through the Sysnative alias, so
  // the places must name it that way.
  const std::string native = std::string(windows) + "\\Sysnative";
  EXPECT_NE(places.folders.end(), std::find(places.folders.begin(), places.folders.end(), native));
  EXPECT_NE(places.folders.end(),
            std::find(places.folders.begin(), places.folders.end(), folder.substr(0, folder.rfind('\\'))));
  TraceDiskFolders disk;
  std::vector<TraceFileItem> items;
  EXPECT_EQ(TraceListing::kListed, disk.List(native, &items)) << "the 64-bit system folder can be walked";
}

TEST_F(Wow64Trace, WhatIsWrittenInOneViewIsRecordedInThatView) {
  TracePlaces places;
  places.folders = {folder};
  places.keys = {{kTraceHKLM, key, {}}, {kTraceHKLM64, key, {}}};
  TraceDiskFolders disk;
  TraceMachineRegistry registry;
  TraceRecorder recorder(disk, registry, places);
  // Collects the whole snapshot in memory; Write never fails.
  struct : TraceSnapshotOut {
    std::string bytes;
    bool Write(std::string_view more) override {
      bytes.append(more);
      return true;
    }
  } out;
  ASSERT_TRUE(recorder.Snapshot(out));

  // A new subkey in the 64-bit view must appear as a created key and a created value under HKLM64
  // only.
  SetMachineText(KEY_WOW64_64KEY, key + "\\Sixty-four", "Mode", "64");
  // A value on the existing key in the 32-bit view must give one created value under HKLM and
  // nothing under HKLM64.
  SetMachineText(KEY_WOW64_32KEY, key, "Thirty-two", "32");
  HANDLE file =
      CreateFileA((folder + "\\tool64.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  CloseHandle(file);

  struct : TraceSnapshotIn {
    std::string bytes;
    std::size_t at = 0;
    // Hands back the snapshot bytes in order; a request for more than is left fails and copies
    // nothing.
    bool Read(char* buffer, std::size_t size) override {
      if (bytes.size() - at < size) return false;
      bytes.copy(buffer, size, at);
      at += size;
      return true;
    }
  } in;
  in.bytes = out.bytes;
  std::vector<std::string> lines;
  ASSERT_TRUE(recorder.Compare(in, [&lines](const TraceRecord& r) {
    TraceEncoder encoder;
    // The kind and the place, without the value's name and data.
    std::string line = encoder.Record(r);
    line.resize(line.size() - 2);
    // Cuts before the third tab, so "created\tvalue\tHKLM\<key>\tThirty-two..." keeps
    // "created\tvalue\tHKLM\<key>". A record with fewer tabs stays whole.
    lines.push_back(line.substr(0, line.find('\t', line.find('\t', line.find('\t') + 1) + 1)));
  }));
  // The test does not fix the order of the records. Once sorted, "HKLM64" comes before "HKLM\"
  // because '6' sorts before the backslash.
  std::sort(lines.begin(), lines.end());
  // The unchanged "Before" values give no record.
  EXPECT_EQ((std::vector<std::string>{
                "created\tfile\t" + folder + "\\tool64.exe", "created\tkey\tHKLM64\\" + key + "\\Sixty-four",
                "created\tvalue\tHKLM64\\" + key + "\\Sixty-four", "created\tvalue\tHKLM\\" + key}),
            lines);
}
