/*
 * Tests two helpers of install tracing. Trace_InstallCommand quotes the installer and appends
 * non-empty arguments after one space. A name whose last extension is .msi, in any case, runs
 * through msiexec.exe in the given system folder with /i, whether or not that folder ends in a
 * backslash. Trace_ResultOf maps a timeout flag and an exit code to a result kind and code.
 */
#include "workflows/trace_install.h"

#include <gtest/gtest.h>

TEST(TraceInstall, APackageGoesThroughMsiExecFromTheSystemFolderAnythingElseRunsItself) {
  const struct {
    const char* installer;
    const char* arguments;
    const char* command;
  } cases[] = {
      {"C:\\Setups\\larkspur.msi", "/qn",
       "\"C:\\windows\\system32\\msiexec.exe\" /i \"C:\\Setups\\larkspur.msi\" /qn"},
      {"C:\\Setups\\LARKSPUR.MSI", "",
       "\"C:\\windows\\system32\\msiexec.exe\" /i \"C:\\Setups\\LARKSPUR.MSI\""},
      {"C:\\Setups\\pipit setup.exe", "/S /D=C:\\Pipit", "\"C:\\Setups\\pipit setup.exe\" /S /D=C:\\Pipit"},
      {"C:\\Setups\\notes.msi.exe", "", "\"C:\\Setups\\notes.msi.exe\""},
      {".msi", "", "\".msi\""},
  };
  // "notes.msi.exe" runs itself, so only the final extension counts. A bare ".msi" also runs
  // itself.
  for (const auto& c : cases)
    EXPECT_EQ(c.command, Trace_InstallCommand(c.installer, c.arguments, "C:\\windows\\system32"))
        << c.installer;
  EXPECT_EQ("\"C:\\windows\\system32\\msiexec.exe\" /i \"a.msi\"",
            Trace_InstallCommand("a.msi", "", "C:\\windows\\system32\\"));
}

// The three success codes are reported with code 0. A failure keeps its exit code. A timeout
// reports kTimedOut whatever the exit code was.
TEST(TraceInstall, ZeroAndTheRestartCodesAreSuccessEverythingElseFails) {
  EXPECT_EQ((TraceResult{TraceResultKind::kOk, 0}), Trace_ResultOf(false, 0));
  EXPECT_EQ((TraceResult{TraceResultKind::kOk, 0}), Trace_ResultOf(false, 3010));
  EXPECT_EQ((TraceResult{TraceResultKind::kOk, 0}), Trace_ResultOf(false, 1641));
  EXPECT_EQ((TraceResult{TraceResultKind::kFailed, 1603}), Trace_ResultOf(false, 1603));
  EXPECT_EQ((TraceResult{TraceResultKind::kFailed, 1}), Trace_ResultOf(false, 1));
  EXPECT_EQ((TraceResult{TraceResultKind::kTimedOut, 0}), Trace_ResultOf(true, 0));
}
