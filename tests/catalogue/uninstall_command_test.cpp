#include "catalogue/uninstall_command.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A file system of names: the analysis asks only whether a name exists.
struct FakeFiles {
  std::set<std::string> fullPaths;
  std::set<std::string> onSearchPath;
  std::vector<std::string> asked;

  FileProbe Probe() {
    return {[](const char* p, void* self) {
              auto* f = static_cast<FakeFiles*>(self);
              f->asked.push_back(p);
              return f->fullPaths.count(p) > 0;
            },
            [](const char* n, void* self) {
              auto* f = static_cast<FakeFiles*>(self);
              f->asked.push_back(n);
              return f->onSearchPath.count(n) > 0 || f->fullPaths.count(n) > 0;
            },
            this};
  }
};

struct Parsed {
  bool ok;
  std::string command;
  std::vector<std::string> files;
};

Parsed Parse(const std::string& text) {
  FakeFiles none;
  AnalyseUninstallString(text.c_str(), none.Probe());
  Parsed p{bCommandStringLoaded != 0, Command ? Command : "", {}};
  for (int i = 0; i < FileCount; ++i) p.files.push_back(Files[i]);
  return p;
}

struct ParseCase {
  const char* text;
  const char* command;
  std::vector<std::string> files;
};

}  // namespace

TEST(UninstallCommandParse, WorkedExamplesAndEdgeCases) {
  const ParseCase cases[] = {
      {"C:\\Program Files\\App\\uninst.exe /S", "c:\\program files\\app\\uninst.exe", {}},
      {"\"C:\\Program Files\\App\\uninst.exe\" \"C:\\Program Files\\App\\install.log\"",
       "c:\\program files\\app\\uninst.exe",
       {"c:\\program files\\app\\install.log"}},
      {"C:\\WINDOWS\\remover.exe -fC:\\PROGRA~1\\App\\remove.isu",
       "c:\\windows\\remover.exe",
       {"c:\\progra~1\\app\\remove.isu"}},
      {"C:\\WINDOWS\\remover.exe -f\"C:\\Program Files\\App\\remove.isu\"",
       "c:\\windows\\remover.exe",
       {"c:\\program files\\app\\remove.isu"}},
      {"C:\\WINDOWS\\remover.exe -fC:\\Program Files\\App\\remove.isu",
       "c:\\windows\\remover.exe",
       {"c:\\program"}},
      {"MsiExec.exe /X{12345678-ABCD}", "msiexec.exe", {}},
      {"C:\\WINDOWS\\remover.exe C:\\App\\install.log /A", "c:\\windows\\remover.exe", {}},
      // blanks before a quoted command change nothing
      {"   \t\"C:\\Program Files\\App\\uninst.exe\" \"C:\\Program Files\\App\\install.log\"",
       "c:\\program files\\app\\uninst.exe",
       {"c:\\program files\\app\\install.log"}},
      // an unclosed quote runs to the end, no arguments
      {"\"C:\\App\\uninst.exe /S c:\\a.log", "c:\\app\\uninst.exe /s c:\\a.log", {}},
      // the first ".exe" wins
      {"c:\\tools\\my.exe.dir\\run.exe", "c:\\tools\\my.exe", {}},
      // neither .exe nor .bat: the argument split ends the command at its first blank
      {"c:\\app\\uninst.com /x", "c:\\app\\uninst.com", {}},
      {"c:\\app\\setup.bat /x \"c:\\a\\x.ini\"", "c:\\app\\setup.bat", {"c:\\a\\x.ini"}},
      // a quote at the start of a later token opens a quoted run
      {"c:\\x\\app.exe /s \"c:\\program files\\a\\setup.log\"",
       "c:\\x\\app.exe",
       {"c:\\program files\\a\\setup.log"}},
      {"c:\\x\\app.exe /s 'c:\\a\\b.ini'", "c:\\x\\app.exe", {"c:\\a\\b.ini"}},
      // the whole argument text is a full path, no dot needed
      {"c:\\x\\app.exe c:\\dialog", "c:\\x\\app.exe", {"c:\\dialog"}},
      // bytes of 128 and above are text, in a single-byte code page and in UTF-8 alike
      {"uninst\xe9x.exe /s", "uninst\xe9x.exe", {}},
      {"c:\\users\\zo\xc3\xab\\app\\uninst.exe /s", "c:\\users\\zo\xc3\xab\\app\\uninst.exe", {}},
      {"c:\\x\\u.exe c:\\\xe6\x97\xa5\xe6\x9c\xac\\setup.log",
       "c:\\x\\u.exe",
       {"c:\\\xe6\x97\xa5\xe6\x9c\xac\\setup.log"}},
      {"rundll32.exe setupapi,InstallHinfSection", "rundll32.exe", {}},
      // several quoted files in order
      {"c:\\u.exe \"c:\\a.log\" 'c:\\b.isu' \"c:\\c.txt\"", "c:\\u.exe", {"c:\\a.log", "c:\\b.isu"}},
  };
  for (const ParseCase& c : cases) {
    const Parsed p = Parse(c.text);
    EXPECT_TRUE(p.ok) << c.text;
    EXPECT_EQ(c.command, p.command) << c.text;
    EXPECT_EQ(c.files, p.files) << c.text;
  }
}

TEST(UninstallCommandParse, BlankOrEmptyCommandsAreNotSuspicious) {
  FakeFiles none;
  for (const char* text : {"", "   ", "\t\r\n \x01"}) {
    EXPECT_EQ(0, AnalyseUninstallString(text, none.Probe())) << text;
  }
  EXPECT_EQ(0, AnalyseUninstallString(nullptr, none.Probe()));
  EXPECT_TRUE(none.asked.empty());
}

TEST(UninstallCommandParse, FullPathNeedsDriveAndKnownEnding) {
  EXPECT_TRUE(IsThatFullPath("c:\\dialog"));
  EXPECT_TRUE(IsThatFullPath("z:\\a.isu"));
  EXPECT_FALSE(IsThatFullPath("c:\\x\\uninst.exe"));
  EXPECT_FALSE(IsThatFullPath("C:\\a.log"));  // upper-case drive letters were folded before
  EXPECT_FALSE(IsThatFullPath("c:/a.log"));
  EXPECT_FALSE(IsThatFullPath("c:\\"));
  EXPECT_FALSE(IsThatFullPath("log"));
  EXPECT_FALSE(IsThatFullPath(nullptr));
}

TEST(UninstallCommandSuspicion, MissingProgramOrAnyFileMakesEntrySuspicious) {
  FakeFiles fs;
  fs.fullPaths = {"c:\\program files\\app\\uninst.exe", "c:\\program files\\app\\install.log",
                  "c:\\windows\\remover.exe"};
  fs.onSearchPath = {"msiexec.exe"};
  struct Case {
    const char* text;
    int suspicious;
  } cases[] = {
      {"\"C:\\Program Files\\App\\uninst.exe\" \"C:\\Program Files\\App\\install.log\"", 0},
      {"\"C:\\Program Files\\App\\uninst.exe\" \"C:\\Program Files\\App\\gone.log\"", 1},
      {"C:\\Program Files\\Gone\\uninst.exe /S", 1},
      {"MsiExec.exe /X{GUID}", 0},
      {"NoSuch.exe /X", 1},
      {"C:\\WINDOWS\\remover.exe -fC:\\Program Files\\App\\remove.isu", 1},  // c:\program is missing
  };
  for (const auto& c : cases) EXPECT_EQ(c.suspicious, AnalyseUninstallString(c.text, fs.Probe())) << c.text;
}

TEST(UninstallCommandSuspicion, DriveCommandWithoutKnownEndingIsCheckedByExecutableSearch) {
  // c:\app\uninst.com is not a full path in the analysis' sense, so it goes to the executable search.
  FakeFiles fs;
  fs.onSearchPath = {"c:\\app\\uninst.com"};
  EXPECT_EQ(0, AnalyseUninstallString("C:\\App\\Uninst.com /x", fs.Probe()));
  ASSERT_EQ(1u, fs.asked.size());
  EXPECT_EQ("c:\\app\\uninst.com", fs.asked[0]);
}

TEST(UninstallCommandLimits, LongCommandsAreCutInsideTheBuffer) {
  std::string text = "c:\\u.exe";
  while (text.size() < 10000) text += " \"c:\\f.log\"";
  const Parsed p = Parse(text);
  EXPECT_EQ("c:\\u.exe", p.command);
  EXPECT_LE(p.files.size(), static_cast<size_t>(kMaxCommandFiles));
  EXPECT_GT(p.files.size(), 100u);
  for (const std::string& f : p.files) EXPECT_EQ("c:\\f.log", f);
}

TEST(UninstallCommandLimits, QuotedFilesUpToTheCutAreCollected) {
  std::string text = "u.exe";
  for (int i = 0; i < 400; ++i) text += " 'c:\\l.ini'";  // 11 bytes each; the copy keeps 2047 bytes
  const Parsed p = Parse(text);
  EXPECT_EQ(185u, p.files.size());  // the 186th run lost its closing quote to the cut
}

TEST(UninstallCommandLimits, TokensPastThe256thAreNotExamined) {
  auto withFillers = [](int fillers) {
    std::string text = "u.exe";
    for (int i = 0; i < fillers; ++i) text += " x";
    return text + " 'c:\\a.log'";
  };
  EXPECT_EQ(std::vector<std::string>{"c:\\a.log"}, Parse(withFillers(255)).files);  // 256th token
  EXPECT_TRUE(Parse(withFillers(256)).files.empty());                               // 257th token
  const Parsed many = Parse(withFillers(900));
  EXPECT_EQ("u.exe", many.command);
}
