// The report fields over the real uninstall list, and the web and database report files written from
// a sandboxed registry: the same golden files as the formatting tests on the host.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "reports/database_report.h"
#include "reports/database_report_win.h"
#include "reports/report_fields_win.h"
#include "reports/report_file_win.h"
#include "reports/simple_report_win.h"
#include "reports/web_report.h"
#include "reports/web_report_win.h"
#include "resources/resource.h"
#include "tests/reports/report_catalogues.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

class ReportWritersTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir dir;
  std::vector<std::string> keys;

  // The list holds exactly these programs.
  void Load(const std::vector<ReportProgram>& programs) {
    UninstallList_Clear();
    for (const std::string& key : keys) sandbox.DeleteEntry(key);
    keys.clear();
    for (const ReportProgram& p : programs) keys.push_back(p.keyName);
    sandbox.AddEntries(EntriesOf(programs));
    ASSERT_TRUE(UninstallList_RefreshItems());
  }
  void Choose(const std::vector<int>& fields) {
    CustomFieldCount = static_cast<int>(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) CustomFields[i] = static_cast<unsigned char>(fields[i]);
  }
  void SetUp() override { Load(OrdinaryCatalogue()); }
  void TearDown() override {
    UninstallList_Clear();
    Choose({});
    HeaderText[0] = '\0';
    cFieldSeparator = '\t';
    bPrintFieldTitles = 0;
    ReportFile_WriteFn = WriteFile;
    ReportFile_AttributesFn = GetFileAttributesA;
  }
  std::string WebPage(const char* header) {
    std::strcpy(HeaderText, header);
    const std::string path = dir.File("page.htm");
    EXPECT_EQ(1, WebRep_WriteFile(path.c_str()));
    return ReadBinaryFile(path);
  }
  std::string Database(char separator, bool titles) {
    cFieldSeparator = separator;
    bPrintFieldTitles = titles;
    const std::string path = dir.File("table.txt");
    EXPECT_EQ(1, DbRep_WriteToFile(path.c_str()));
    return ReadBinaryFile(path);
  }
};

// Room left on the "disk" of DiskFull: writes past it fail as on a full disk.
DWORD roomOnDisk = 0;
BOOL WINAPI DiskFull(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED) {
  const DWORD n = size < roomOnDisk ? size : roomOnDisk;
  if (n > 0 && !WriteFile(file, bytes, n, written, nullptr)) return FALSE;
  roomOnDisk -= n;
  *written = n;
  if (n == size) return TRUE;
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

}  // namespace

TEST_F(ReportWritersTest, FieldsBeforeAnyChoiceAreTheNameColumnOnly) {
  int columns = -1, rows = -1;
  CustRep_GetTableSizes(&columns, &rows);
  EXPECT_EQ(1, columns);
  EXPECT_EQ(3, rows);
  CustRep_GetTableSizes(nullptr, &rows);  // either may be left out
  CustRep_GetTableSizes(&columns, nullptr);
  EXPECT_STREQ("Application Name", CustRep_GetField(0, -1));
  EXPECT_EQ(nullptr, CustRep_GetField(1, -1));
  EXPECT_STREQ("Alpha Editor", CustRep_GetField(0, 0));
  EXPECT_STREQ("Gamma Tools", CustRep_GetField(0, 2));
}

TEST_F(ReportWritersTest, FieldsReadTheChosenValuesAndNullOutsideTheTable) {
  Choose({2, 1, 0});
  const struct {
    int column, row;
    const char* text;
  } cells[] = {
      {1, -1, "Publisher"},
      {2, -1, "Version"},
      {3, -1, "Uninstall String"},
      {1, 0, "Alpha Soft"},
      {2, 0, "3.1"},
      {1, 2, nullptr},
      {2, 1, nullptr},
      {3, 1, "beta.exe /remove"},
      {4, 0, nullptr},
      {0, 3, nullptr},
      {-1, 0, nullptr},
      {0, -2, nullptr},
  };
  for (const auto& c : cells) {
    const char* text = CustRep_GetField(c.column, c.row);
    if (c.text)
      EXPECT_STREQ(c.text, text) << c.column << "," << c.row;
    else
      EXPECT_EQ(nullptr, text) << c.column << "," << c.row;
  }
  Choose({2, 12});  // a field number past the table gives null rather than a stray read
  EXPECT_EQ(nullptr, CustRep_GetField(2, -1));
  EXPECT_EQ(nullptr, CustRep_GetField(2, 0));
}

TEST_F(ReportWritersTest, StyleSheetResourceIsTheFileTheBuildTook) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_WEB_REPORT_STYLES), "Styles");
  ASSERT_NE(nullptr, found);
  ASSERT_EQ(240u, SizeofResource(nullptr, found));
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  EXPECT_EQ(ReadBinaryFile(SourcePath("resources/web_report_styles.css")), std::string(bytes, 240));
}

TEST_F(ReportWritersTest, WebPagesMatchTheGoldenFiles) {
  EXPECT_EQ(ReadGolden("tests/reports/golden/web_one_column.htm",
                       {{"{COMPUTER}", "PC"}, {"{USER}", "me"}, {"{DATE}", "today"}}),
            WebPage("Software Audit Report for: PC\r\nUser Name: me\r\nGenerated on: today\r\n\r\n"
                    "Created using: Vemo Reverezaviv 2006"));
  Choose(kAllFieldsInDialogOrder);
  EXPECT_EQ(ReadGolden("tests/reports/golden/web_all_fields.htm"),
            WebPage("Inventory\r\n\r\nthird line\r\n"));
  Load({});
  Choose({});
  EXPECT_EQ(ReadGolden("tests/reports/golden/web_empty.htm"), WebPage(""));
  Load(HostileCatalogue());
  Choose({2, 5});
  EXPECT_EQ(ReadGolden("tests/reports/golden/web_escaped.htm"), WebPage("<i>Audit</i> & more\r\n"));
}

TEST_F(ReportWritersTest, DatabaseFilesMatchTheGoldenFiles) {
  EXPECT_EQ(ReadGolden("tests/reports/golden/db_names.txt"), Database('\t', false));
  Choose({1, 2});
  EXPECT_EQ(ReadGolden("tests/reports/golden/db_titles_comma.txt"), Database(',', true));
  Choose(kAllFieldsInDialogOrder);
  EXPECT_EQ(ReadGolden("tests/reports/golden/db_all_fields.txt"), Database(';', false));
  Load({});
  Choose({});
  EXPECT_EQ(ReadGolden("tests/reports/golden/db_titles_empty.txt"), Database('\t', true));
  Load(HostileCatalogue());
  Choose({2, 5});
  EXPECT_EQ(ReadGolden("tests/reports/golden/db_quoted.txt"), Database(',', true));
}

// Reports of programs named in other scripts are UTF-8, and say so where their format can: the web
// page in its head, the delimited file with a byte order mark, the simple report not at all. Reports
// of plain ASCII stay as they were (the golden files above).
TEST_F(ReportWritersTest, ReportsOfOtherTextAreUtf8AndReadBack) {
  const std::vector<ReportProgram> programs = {
      {"k1", "Pocket Metronome \xf0\x9f\x8e\xb5", "C:\\Metronome\\uninst.exe", {{2, "Tinywave"}}},
      {"k2",
       "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe \xd0\xa1\xd1\x82\xd1\x83\xd0\xb4\xd0\xb8\xd1\x8f",
       "C:\\\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe\\u.exe",
       {{2, "\xd0\x97\xd0\xb0\xd1\x80\xd0\xbd\xd0\xb8\xd1\x86\xd0\xb0"}}},
      {"k3",
       "\xe6\x9c\xa8\xe6\xbc\x8f\xe3\x82\x8c\xe6\x97\xa5 & \xce\xa7\xce\xac\xcf\x81\xcf\x84\xce\xb7\xcf\x82",
       "C:\\\xe6\x9c\xa8\\u.exe",
       {{2, "\xe6\x9c\xa8\xe6\xbc\x8f\xe3\x82\x8c\xe6\x97\xa5\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88"}}},
  };
  Load(programs);
  Choose({0, 2});

  const std::string page = WebPage("");
  EXPECT_EQ(0u,
            page.find("<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Software Audit Report</title>\n"));
  for (const ReportProgram& p : programs) {
    EXPECT_NE(std::string::npos, page.find("<td>\n" + HtmlEscape(p.displayName) + "</td>")) << p.displayName;
    EXPECT_NE(std::string::npos, page.find("<td>\n" + p.fields.at(2) + "</td>")) << p.displayName;
  }

  const std::string table = Database(',', false);
  ASSERT_EQ(std::string(kUtf8ByteOrderMark), table.substr(0, 3));
  std::vector<std::vector<std::string>> expected;
  for (const ReportProgram& p : programs)
    expected.push_back({p.displayName, p.uninstallString, p.fields.at(2)});
  EXPECT_EQ(expected, ReadDelimited(table.substr(3), ','));

  const std::string simple = dir.File("simple.txt");
  ASSERT_EQ(1, WriteSimpleReport(simple.c_str()));
  const std::string text = ReadBinaryFile(simple);
  EXPECT_NE(std::string(kUtf8ByteOrderMark), text.substr(0, 3));
  for (const ReportProgram& p : programs)
    EXPECT_NE(std::string::npos, text.find(p.displayName + "\r\n")) << p.displayName;
}

static std::vector<std::string> FilesIn(const TempDir& dir) { return NamesIn(dir.File("*")); }

TEST_F(ReportWritersTest, FilesThatCannotBeCreatedOrWrittenAreNotReportedAsWritten) {
  const std::string nowhere = dir.File("no such dir\\report.htm");
  EXPECT_EQ(0, WebRep_WriteFile(nowhere.c_str()));
  EXPECT_EQ(0, DbRep_WriteToFile(nowhere.c_str()));
  // A full disk part way through: the cut file does not stay behind.
  const std::string web = dir.File("full.htm");
  const std::string db = dir.File("full.txt");
  Choose(kAllFieldsInDialogOrder);
  ReportFile_WriteFn = DiskFull;
  roomOnDisk = 100;
  EXPECT_EQ(0, WebRep_WriteFile(web.c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(web.c_str()));
  roomOnDisk = 100;
  EXPECT_EQ(0, DbRep_WriteToFile(db.c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(db.c_str()));
  // And with room enough the same writes succeed.
  ReportFile_WriteFn = WriteFile;
  EXPECT_EQ(1, WebRep_WriteFile(web.c_str()));
  EXPECT_EQ(1, DbRep_WriteToFile(db.c_str()));
  // A failed write leaves the last good report whole, and nothing beside it.
  const std::string good = ReadBinaryFile(web);
  ASSERT_FALSE(good.empty());
  ReportFile_WriteFn = DiskFull;
  roomOnDisk = 100;
  EXPECT_EQ(0, WebRep_WriteFile(web.c_str()));
  EXPECT_EQ(good, ReadBinaryFile(web));
  EXPECT_EQ((std::vector<std::string>{"full.htm", "full.txt"}), FilesIn(dir));
}

TEST_F(ReportWritersTest, AReportWhosePartBesideItWouldNotFitInAPathIsStillWrittenWhole) {
  // A folder of 247 characters (the most a folder may have) and a target of 258: "<target>.part<pid>"
  // would pass the 259 a path holds.
  std::string folder = dir.path();
  while (folder.size() < 247) {
    folder += "\\" + std::string(std::min<std::size_t>(60, 247 - folder.size() - 1), 'd');
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
  }
  ASSERT_EQ(247u, folder.size());
  const std::string target = folder + "\\report.txt";
  Choose(kAllFieldsInDialogOrder);
  ASSERT_EQ(1, DbRep_WriteToFile(target.c_str()));
  const std::string first = ReadBinaryFile(target);
  EXPECT_FALSE(first.empty());
  // Replaced whole, and nothing left beside it.
  ASSERT_EQ(1, WebRep_WriteFile(target.c_str()));
  EXPECT_NE(first, ReadBinaryFile(target));
  EXPECT_EQ(std::vector<std::string>{"report.txt"}, NamesIn(folder + "\\*"));
  // A failed write still leaves the last good one.
  const std::string good = ReadBinaryFile(target);
  ReportFile_WriteFn = DiskFull;
  roomOnDisk = 100;
  EXPECT_EQ(0, WebRep_WriteFile(target.c_str()));
  EXPECT_EQ(good, ReadBinaryFile(target));
  EXPECT_EQ(std::vector<std::string>{"report.txt"}, NamesIn(folder + "\\*"));
}

TEST_F(ReportWritersTest, WriteLineWritesLongTextInFullAndTakesPercentsFromArgumentsOnly) {
  const std::string path = dir.File("line.txt");
  HANDLE file = ReportFile_Create(path.c_str());
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  const std::string big(5000, 'x');
  EXPECT_EQ(1, WebRep_WriteLine(file, "%s|%c|", big.c_str(), ';'));
  EXPECT_EQ(1, WebRep_WriteLine(file, "%s", "100% %s %d"));
  EXPECT_EQ(1, WebRep_WriteLine(file, "width=100%%>"));
  EXPECT_EQ(1, ReportFile_Close(file, path.c_str(), true));
  EXPECT_EQ(big + "|;|100% %s %dwidth=100%>", ReadBinaryFile(path));
}

// The default header names the computer whatever the script of its name: 15 letters are the most a
// computer name has, and 15 Cyrillic letters take 30 bytes of this program's text. One letter more
// fails, as a longer name always did, and shows the placeholder.
TEST_F(ReportWritersTest, DefaultHeaderNamesAComputerOfFifteenLettersInAnyScript) {
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "\xd0\x96";  // Ж
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {{"AUDIT-PC", "AUDIT-PC"}, {fifteen, fifteen}, {fifteen + "\xd0\x96", "<ComputerName>"}};
  for (const auto& c : cases) {
    for (const char* key : {"ComputerName", "ActiveComputerName"})
      RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE,
                                  std::string("System\\CurrentControlSet\\Control\\ComputerName\\") + key,
                                  {"ComputerName", c.name});
    const std::string header = WebRep_DefaultHeaderText();
    EXPECT_EQ(0u, header.find("Software Audit Report for: " + c.shown + "\r\n")) << header;
  }
}

namespace {

// A folder below dir exactly `length` characters long; past the 247 the ANSI calls create, made
// through the wide calls' long form.
std::string FolderOfLength(const TempDir& dir, std::size_t length) {
  std::string folder = dir.path();
  while (folder.size() < length) {
    folder += "\\" + std::string(std::min<std::size_t>(60, length - folder.size() - 1), 'd');
    const std::wstring wide = L"\\\\?\\" + std::wstring(folder.begin(), folder.end());
    EXPECT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << folder;
  }
  return folder;
}

// The file's identity: replacing a file gives its name another one, writing into it keeps it.
std::pair<DWORD, DWORD> FileIndex(const std::string& path, DWORD* links = nullptr) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info = {};
  EXPECT_TRUE(GetFileInformationByHandle(file, &info)) << path;
  CloseHandle(file);
  if (links) *links = info.nNumberOfLinks;
  return {info.nFileIndexHigh, info.nFileIndexLow};
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// Wine makes no symbolic links to files; the attribute a link has is reported for this one path.
std::string symbolicLink;
DWORD WINAPI AttributesWithALink(LPCSTR path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && symbolicLink == path)
    return attributes | FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes;
}

}  // namespace

// A target too long for any part file beside it (a folder of 252 characters) is written in place:
// a failed write puts the previous report back, and a new one that fails leaves nothing.
TEST_F(ReportWritersTest, AReportWrittenInPlaceKeepsThePreviousOneOnAFailure) {
  const std::string folder = FolderOfLength(dir, 252);
  ASSERT_EQ(252u, folder.size());
  const std::string target = folder + "\\r.txt";
  Choose(kAllFieldsInDialogOrder);
  ReportFile_WriteFn = DiskFull;
  roomOnDisk = 100;
  EXPECT_EQ(0, DbRep_WriteToFile(target.c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str()));
  ReportFile_WriteFn = WriteFile;
  ASSERT_EQ(1, DbRep_WriteToFile(target.c_str()));
  const std::string good = ReadBinaryFile(target);
  ASSERT_FALSE(good.empty());
  ReportFile_WriteFn = DiskFull;
  roomOnDisk = 100;
  EXPECT_EQ(0, WebRep_WriteFile(target.c_str()));
  EXPECT_EQ(good, ReadBinaryFile(target));
  // A shorter report in place is cut after its end.
  ReportFile_WriteFn = WriteFile;
  Choose({});
  ASSERT_EQ(1, DbRep_WriteToFile(target.c_str()));
  EXPECT_EQ(Database('\t', false), ReadBinaryFile(target));
  EXPECT_EQ(std::vector<std::string>{"r.txt"}, NamesIn(folder + "\\*"));
  DeleteFileA(target.c_str());
}

// A run killed while writing leaves its part file behind; the next write of that report removes it.
// A part another run is still writing (open without sharing) stays, as do files that only look alike.
TEST_F(ReportWritersTest, PartFilesAKilledRunLeftAreRemovedByTheNextWriteOfThatReport) {
  const std::string target = dir.File("killed.txt");
  for (const char* name : {"killed.txt.part4711", "KILLED.TXT.part1", "killed.txt.partial",
                           "killed.txt.part12x", "killed.txt.part99", "other.txt.part5"})
    WriteFileBytes(dir.File(name), "cut short");
  HANDLE writing = CreateFileA(dir.File("killed.txt.part99").c_str(), GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, writing);
  ASSERT_EQ(1, DbRep_WriteToFile(target.c_str()));
  CloseHandle(writing);
  EXPECT_EQ((std::vector<std::string>{"killed.txt", "killed.txt.part12x", "killed.txt.part99",
                                      "killed.txt.partial", "other.txt.part5"}),
            FilesIn(dir));

  // Where a run may have needed the shorter "~<pid>.part" in the target's folder, that goes too.
  const std::string folder = FolderOfLength(dir, 247);
  for (const char* name : {"~4711.part", "~x.part"}) WriteFileBytes(folder + "\\" + name, "cut short");
  ASSERT_EQ(1, DbRep_WriteToFile((folder + "\\report.txt").c_str()));
  EXPECT_EQ((std::vector<std::string>{"report.txt", "~x.part"}), NamesIn(folder + "\\*"));
}

// A report over a file with another hard link is written into it, so both names show the new report;
// a failed write leaves both with the previous one.
TEST_F(ReportWritersTest, AHardLinkedTargetIsWrittenThroughNotReplaced) {
  const std::string target = dir.File("linked.txt"), other = dir.File("other name.txt");
  WriteFileBytes(target, std::string(5000, 'o'));
  ASSERT_TRUE(CreateHardLinkA(other.c_str(), target.c_str(), nullptr));
  const auto identity = FileIndex(target);
  ASSERT_EQ(1, DbRep_WriteToFile(target.c_str()));
  const std::string report = ReadBinaryFile(target);
  EXPECT_EQ(Database('\t', false), report);
  EXPECT_EQ(report, ReadBinaryFile(other));
  DWORD links = 0;
  EXPECT_EQ(identity, FileIndex(target, &links));
  EXPECT_EQ(2u, links);
  Choose(kAllFieldsInDialogOrder);
  ReportFile_WriteFn = DiskFull;
  roomOnDisk = 100;
  EXPECT_EQ(0, WebRep_WriteFile(target.c_str()));
  EXPECT_EQ(report, ReadBinaryFile(target));
  EXPECT_EQ(report, ReadBinaryFile(other));
  EXPECT_EQ((std::vector<std::string>{"linked.txt", "other name.txt", "table.txt"}), FilesIn(dir));
}

// A symbolic link is written through to the file it points to, never replaced by a file of its own.
// Wine makes no symbolic links to files, so the link's attribute is reported for a plain file: this
// shows that a target reported as a link is written into (its identity kept) and keeps its previous
// content on a failure, not that Windows resolves the link.
TEST_F(ReportWritersTest, ATargetThatIsASymbolicLinkIsWrittenThrough) {
  const std::string target = dir.File("link.txt");
  WriteFileBytes(target, "previous report");
  symbolicLink = target;
  ReportFile_AttributesFn = AttributesWithALink;
  const auto identity = FileIndex(target);
  ASSERT_EQ(1, DbRep_WriteToFile(target.c_str()));
  EXPECT_EQ(identity, FileIndex(target));
  const std::string report = ReadBinaryFile(target);
  EXPECT_EQ(Database('\t', false), report);
  ReportFile_WriteFn = DiskFull;
  roomOnDisk = 10;
  EXPECT_EQ(0, WebRep_WriteFile(target.c_str()));
  EXPECT_EQ(report, ReadBinaryFile(target));
  ReportFile_AttributesFn = GetFileAttributesA;
  symbolicLink.clear();
}
