#include "reports/simple_report_win.h"

#include <gtest/gtest.h>

#include "catalogue/uninstall_list_win.h"
#include "reports/report_header_win.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

std::map<std::string, std::string> MachineFills() {
  std::map<std::string, std::string> fills;
  fills["{COMPUTER}"] = STR_GetComputerNameString();
  fills["{USER}"] = STR_GetUserNameString();
  fills["{DATE}"] = STR_GetTimeString();
  return fills;
}

class WriteSimpleReportTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir dir;

  void SetUp() override {
    std::string longCommand = "C:\\Windows\\notepad.exe ";
    for (int i = 0; i < 300; ++i) longCommand += "/a";
    sandbox.AddEntries({
        {"k1", {{"DisplayName", "apple"}, {"UninstallString", "notepad.exe /uninstall"}}},
        {"k2", {{"DisplayName", "Banana %s %d 100%"}, {"UninstallString", "notepad.exe %s"}}},
        {"k3",
         {{"DisplayName", "%ProgramFiles%\\Cherry Tool", REG_EXPAND_SZ},
          {"UninstallString", "\"C:\\Gone Dir\\u.exe\" \"C:\\Gone Dir\\install.log\""}}},
        {"k4", {{"DisplayName", "a_b Leftover"}, {"UninstallString", "C:\\Gone\\uninst.exe /S"}}},
        {"k5", {{"DisplayName", "Zeta " + std::string(600, 'x')}, {"UninstallString", longCommand}}},
    });
    ASSERT_TRUE(UninstallList_RefreshItems());
  }
  void TearDown() override {
    UninstallList_Clear();
    bLongFormat = 0;
  }
};

}  // namespace

TEST_F(WriteSimpleReportTest, WritesTheListInShortAndLongFormat) {
  const std::string path = dir.File("report.txt");
  for (int longFormat : {0, 1}) {
    bLongFormat = longFormat;
    ASSERT_EQ(1, WriteSimpleReport(path.c_str()));
    EXPECT_EQ(ReadGolden(longFormat ? "tests/reports/golden/simple_long.txt"
                                    : "tests/reports/golden/simple_short.txt",
                         MachineFills()),
              ReadBinaryFile(path));
  }
}

TEST_F(WriteSimpleReportTest, ReplacesAnExistingFile) {
  const std::string path = dir.Touch("old.txt", std::string(100000, '#'));
  ASSERT_EQ(1, WriteSimpleReport(path.c_str()));
  EXPECT_EQ(ReadGolden("tests/reports/golden/simple_short.txt", MachineFills()), ReadBinaryFile(path));
}

TEST_F(WriteSimpleReportTest, FileThatCannotBeCreatedLeavesNothing) {
  const std::string path = dir.File("no such dir\\report.txt");
  EXPECT_EQ(0, WriteSimpleReport(path.c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
  // A file held open without sharing cannot be replaced either; it keeps its contents.
  const std::string locked = dir.Touch("locked.txt", "keep");
  HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  EXPECT_EQ(0, WriteSimpleReport(locked.c_str()));
  CloseHandle(holder);
  EXPECT_EQ("keep", ReadBinaryFile(locked));
}
