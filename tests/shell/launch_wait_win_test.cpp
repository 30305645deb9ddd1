// Waiting for an uninstaller and everything it starts: the relay helper copies itself into the test's
// folder, starts the copy and ends at once, and only the last copy does the work, as self-copying
// uninstallers do.
#include "shell/launch_wait_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/registry_sandbox_win.h"

namespace {

std::string Helper() {
  const std::string self = SelfExePath();
  return self.substr(0, self.find_last_of('\\') + 1) + "relay_uninstaller.exe";
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A copy that outlives its test would keep the folder in use: wait for its mark (never for long).
void WaitForMark(const std::string& done) {
  for (int i = 0; i < 400 && !Exists(done); ++i) Sleep(25);
}

}  // namespace

// Both ways of following the processes: the job, and the snapshots used where no job can be had.
class LaunchAndWaitBoth : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { LaunchAndWait_UseJobsForTests(GetParam()); }
  void TearDown() override { LaunchAndWait_UseJobsForTests(true); }
};
INSTANTIATE_TEST_SUITE_P(Following, LaunchAndWaitBoth, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Job" : "Snapshots");
                         });

TEST_P(LaunchAndWaitBoth, WaitsForEveryCopyAnUninstallerHandsItsWorkTo) {
  // Snapshots catch one hand-over for sure; only the job sees a chain of copies that end at once.
  for (int hops : GetParam() ? std::vector<int>{0, 1, 3} : std::vector<int>{0, 1}) {
    TempDir dir;
    const std::string done = dir.File("done");
    const std::string line = "\"" + Helper() + "\" /hops:" + std::to_string(hops) + " \"/dir:" + dir.path() +
                             "\" /wait:700 /exit:5 \"/done:" + done + "\"";
    const LaunchWaitResult result = LaunchAndWait(line, 20000);
    ASSERT_TRUE(result.started) << result.startErrorText;
    EXPECT_FALSE(result.timedOut) << hops;
    EXPECT_TRUE(Exists(done)) << "came back before the last copy ended; hops " << hops;
    // The exit code is the first process's: a relay's 0, the worker's own when it is the first.
    EXPECT_EQ(hops == 0 ? 5u : 0u, result.exitCode) << hops;
  }
}

TEST_P(LaunchAndWaitBoth, AtTheLimitItComesBackAndLeavesTheUninstallerRunning) {
  TempDir dir;
  const std::string done = dir.File("done");
  const std::string line =
      "\"" + Helper() + "\" /hops:1 \"/dir:" + dir.path() + "\" /wait:2500 \"/done:" + done + "\"";
  const LaunchWaitResult result = LaunchAndWait(line, 300);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  EXPECT_FALSE(Exists(done)) << "came back only when the uninstaller had finished";
  WaitForMark(done);
  EXPECT_TRUE(Exists(done)) << "the uninstaller was stopped at the limit";
}

TEST(LaunchAndWait, AProgramThatCannotStartSaysWhy) {
  TempDir dir;
  for (const std::string& line : {dir.File("missing.exe") + " /S", dir.path()}) {
    const LaunchWaitResult result = LaunchAndWait(line, 5000);
    EXPECT_FALSE(result.started) << line;
    EXPECT_NE(0u, result.startError) << line;
    EXPECT_FALSE(result.startErrorText.empty()) << line;
  }
}
