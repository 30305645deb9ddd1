#include "reports/simple_report_win.h"

#include <gtest/gtest.h>

#include "catalogue/uninstall_list_win.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

// The header's machine texts as the platform gives them, asked here directly rather than through the
// report's own providers, so a provider that answers wrongly shows up as a difference. A name the
// platform can't give is "<Unknown>" (this machine's host name may be one).
std::map<std::string, std::string> MachineFills() {
  char computer[1024] = "";
  DWORD size = sizeof computer;
  const std::string computerText = GetComputerNameA(computer, &size) ? computer : "<Unknown>";
  char user[1024] = "";
  size = sizeof user;
  const std::string userText = GetUserNameA(user, &size) ? user : "<Unknown>";
  SYSTEMTIME today;
  GetLocalTime(&today);
  char date[128] = "";
  EXPECT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &today, nullptr, date, sizeof date), 0);
  return {{"{COMPUTER}", computerText}, {"{USER}", userText}, {"{DATE}", date}};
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
