/*
 * Checks WriteSimpleReport, which writes the uninstall list loaded from a registry sandbox to a
 * file in the format chosen by the global bLongFormat, returning 1 on success and 0 on failure.
 * The fixture loads the list before each test and clears it and the format afterwards, and each
 * file is compared byte for byte with the same goldens the formatter tests use.
 */
#include "reports/simple_report_win.h"

#include <gtest/gtest.h>

#include "catalogue/uninstall_list_win.h"
#include "tests/reports/report_catalogues.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

class WriteSimpleReportTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir dir;

  void SetUp() override {
    // The entries go into the sandbox first so that the refresh reads them into the list.
    sandbox.AddEntries(SimpleReportEntries());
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
  // Both passes write to the same path, so the second also shows that the long report replaces the
  // short one.
  for (int longFormat : {0, 1}) {
    bLongFormat = longFormat;
    ASSERT_EQ(1, WriteSimpleReport(path.c_str()));
    EXPECT_EQ(ReadGolden(longFormat ? "tests/reports/golden/simple_long.txt"
                                    : "tests/reports/golden/simple_short.txt",
                         SimpleReportFills()),
              ReadBinaryFile(path));
  }
}

TEST_F(WriteSimpleReportTest, ReplacesAnExistingFile) {
  // An old file far longer than the report must be truncated, not only overwritten at its start.
  const std::string path = dir.Touch("old.txt", std::string(100000, '#'));
  ASSERT_EQ(1, WriteSimpleReport(path.c_str()));
  EXPECT_EQ(ReadGolden("tests/reports/golden/simple_short.txt", SimpleReportFills()), ReadBinaryFile(path));
}

TEST_F(WriteSimpleReportTest, FileThatCannotBeCreatedLeavesNothing) {
  // The folder does not exist, so creation fails and no file is left behind.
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
