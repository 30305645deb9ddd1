/*
 * Tests the launch helpers. TokeniseCommandLine splits a line into byte ranges. FindLaunchTarget
 * probes growing leading runs of those tokens through an injected LaunchFileSystem to find the
 * program, and keeps the rest of the line verbatim as its arguments. GetShellExecuteErrorString
 * turns a launch error code into text. The fake file system answers its questions from sets and
 * records every existence query, so the tests can check the order of probes as well as the result.
 */
#include "shell/launch_command.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A file system of names; it records every path the detection asks about.
struct FakeFileSystem {
  // Existence is answered from this set alone, so each folder these tests use is listed here as
  // well as in folders.
  std::set<std::string> paths;
  std::set<std::string> folders;                    // paths that are directories
  std::map<std::string, std::string> onSearchPath;  // name as typed -> full path
  // Every path given to the existence check, in call order and including repeats.
  std::vector<std::string> asked;

  // Its callbacks answer, in order, existence, search-path lookup and is-folder. They capture
  // this, so the fake must outlive the LaunchFileSystem it returns.
  LaunchFileSystem Get() {
    return {[this](const std::string& p) {
              asked.push_back(p);
              return paths.count(p) > 0;
            },
            [this](const std::string& name, std::string* full) {
              const auto found = onSearchPath.find(name);
              // A name that is not found leaves *full untouched.
              if (found == onSearchPath.end()) return false;
              *full = found->second;
              return true;
            },
            [this](const std::string& p) { return folders.count(p) > 0; }};
  }
};

// Turns each token's begin and end offsets back into text; for a quoted token the range excludes
// the quotes, as the expected tokens show.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> texts;
  for (const CommandLineToken& t : TokeniseCommandLine(line))
    texts.push_back(line.substr(t.begin, t.end - t.begin));
  return texts;
}

}  // namespace

TEST(CommandLineTokens, SplitsOnControlBytesAndQuotes) {
  const struct {
    // A std::string is used so that the NUL case, built with an explicit length of 7, still
    // carries the bytes after the NUL to the tokeniser.
    std::string line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"", {}},
      {" \t \x01 ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"\"C:\\My Tools\\u.exe\" \"a b\" c", {"C:\\My Tools\\u.exe", "a b", "c"}},
      {"\"unterminated rest of line", {"unterminated rest of line"}},
      {"x\"y z", {"x\"y", "z"}},                      // a quote inside an unquoted token is ordinary
      {"\"a b\"c", {"a b", "c"}},                     // the closing quote ends the token
      {"\"\" x", {"", "x"}},                          // an empty quoted token
      {"caf\xe9 \xff\xfe", {"caf\xe9", "\xff\xfe"}},  // bytes 128-255 belong to tokens
      {std::string("one\0two", 7), {"one"}},          // a NUL ends the line
  };
  for (const auto& c : cases) EXPECT_EQ(c.tokens, Tokens(c.line)) << c.line;
}

TEST(CommandLineTokens, KeepsOnlyTheFirst256) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += "t" + std::to_string(i) + " ";
  const auto tokens = Tokens(line);
  // The line holds tokens t0 to t299, and only t0 to t255 come back.
  ASSERT_EQ(256u, tokens.size());
  EXPECT_EQ("t255", tokens.back());
}

TEST(LaunchTarget, ShortestExistingRunOfTokensIsTheProgram) {
  FakeFileSystem fs;
  fs.paths = {"C:\\Program Files\\App\\unins000.exe", "C:\\Windows", "C:\\My Tools\\u.exe"};
  const struct {
    const char* line;
    const char* program;
    const char* arguments;
  } cases[] = {
      {"C:\\Program Files\\App\\unins000.exe /SILENT", "C:\\Program Files\\App\\unins000.exe", "/SILENT"},
      {"C:\\Program Files\\App\\unins000.exe", "C:\\Program Files\\App\\unins000.exe", ""},
      {"  C:\\Windows notepad.exe", "C:\\Windows", "notepad.exe"},
      // Arguments are passed as they stand: quotes kept, inner blanks and runs of blanks too.
      {"\"C:\\My Tools\\u.exe\" \"a b\" c", "C:\\My Tools\\u.exe", "\"a b\" c"},
      {"\"C:\\My Tools\\u.exe\"\t/x   \"p q\"  ", "C:\\My Tools\\u.exe", "/x   \"p q\"  "},
      {"\"C:\\My Tools\\u.exe\"/x", "C:\\My Tools\\u.exe", "/x"},
  };
  // The arguments begin at the first token after the program. Separators before it are dropped and
  // trailing ones kept, and a quoted program needs no blank before them.
  for (const auto& c : cases) {
    const LaunchTarget t = FindLaunchTarget(c.line, fs.Get());
    EXPECT_EQ(0, t.error) << c.line;
    EXPECT_EQ(c.program, t.program) << c.line;
    EXPECT_EQ(c.arguments, t.arguments) << c.line;
  }
}

// Unquoted commands of 32-bit programs on 64-bit Windows start with "C:\Program Files (x86)\...": the
// folder "C:\Program Files" that their first words name once opened in place of the uninstaller.
TEST(LaunchTarget, AFileWinsOverAFolderItsFirstWordsName) {
  FakeFileSystem fs;
  fs.paths = {"C:\\Program Files", "C:\\Program Files (x86)\\Vendor App\\uninst.exe", "C:\\Tools"};
  // Both "C:\Program Files" and the longer run ending in uninst.exe exist, but only the first is a
  // folder, so the file is chosen even though the shorter run is found first.
  fs.folders = {"C:\\Program Files", "C:\\Tools"};
  const struct {
    const char* line;
    const char* program;
    const char* arguments;
  } cases[] = {
      {"C:\\Program Files (x86)\\Vendor App\\uninst.exe /S",
       "C:\\Program Files (x86)\\Vendor App\\uninst.exe", "/S"},
      {"C:\\Program Files (x86)\\Vendor App\\uninst.exe\t/S",
       "C:\\Program Files (x86)\\Vendor App\\uninst.exe", "/S"},
      // A command that names only folders still opens the first of them.
      {"C:\\Tools Old x", "C:\\Tools", "Old x"},
      {"C:\\Program Files", "C:\\Program Files", ""},
  };
  for (const auto& c : cases) {
    const LaunchTarget t = FindLaunchTarget(c.line, fs.Get());
    EXPECT_EQ(0, t.error) << c.line;
    EXPECT_EQ(c.program, t.program) << c.line;
    EXPECT_EQ(c.arguments, t.arguments) << c.line;
  }
}

TEST(LaunchTarget, AsksForEachLongerRunInTurn) {
  FakeFileSystem fs;
  fs.paths = {"C:\\Program Files\\App\\unins000.exe"};
  FindLaunchTarget("C:\\Program Files\\App\\unins000.exe /SILENT", fs.Get());
  EXPECT_EQ((std::vector<std::string>{"C:\\Program", "C:\\Program Files\\App\\unins000.exe"}), fs.asked);
}

TEST(LaunchTarget, ProgramWithoutPathIsFoundByTheExecutableSearch) {
  FakeFileSystem fs;
  fs.onSearchPath["MsiExec.exe"] = "C:\\windows\\system32\\msiexec.exe";
  fs.onSearchPath["rundll32"] = "C:\\windows\\system32\\rundll32.exe";
  // No run of this line exists as a path, so the first token goes to the search-path lookup, which
  // supplies the full path, with the extension for rundll32.
  LaunchTarget t = FindLaunchTarget("MsiExec.exe /X{1234-5678}", fs.Get());
  EXPECT_EQ(0, t.error);
  EXPECT_EQ("C:\\windows\\system32\\msiexec.exe", t.program);
  EXPECT_EQ("/X{1234-5678}", t.arguments);

  t = FindLaunchTarget("rundll32 \"C:\\a b\\x.dll\",Entry", fs.Get());
  EXPECT_EQ("C:\\windows\\system32\\rundll32.exe", t.program);
  EXPECT_EQ("\"C:\\a b\\x.dll\",Entry", t.arguments);
}

TEST(LaunchTarget, ExistingPathWinsOverTheSearch) {
  FakeFileSystem fs;
  fs.paths = {"C:\\Tools\\tool.exe"};
  fs.onSearchPath["C:\\Tools\\tool.exe"] = "C:\\elsewhere\\tool.exe";
  // The lookup would give another path, so the result shows that an existing path is used without
  // consulting the search.
  EXPECT_EQ("C:\\Tools\\tool.exe", FindLaunchTarget("C:\\Tools\\tool.exe -u", fs.Get()).program);
}

TEST(LaunchTarget, NothingFoundIsFileNotFound) {
  FakeFileSystem fs;
  // The empty and blank lines have no tokens, and the unterminated quote yields a token found
  // neither as a path nor on the search path.
  for (const char* line : {"", "   ", "C:\\Missing\\u.exe /S", "\"unterminated"}) {
    const LaunchTarget t = FindLaunchTarget(line, fs.Get());
    EXPECT_EQ(kLaunchFileNotFound, t.error) << line;
    EXPECT_TRUE(t.program.empty());
  }
}

TEST(LaunchTarget, LongLinesAreRefusedAndManyTokensPassedOn) {
  FakeFileSystem fs;
  fs.paths = {"C:\\u.exe"};
  const std::string longest = "C:\\u.exe " + std::string(kLaunchBufSize - 1 - 9, 'a');
  ASSERT_EQ(kLaunchBufSize - 1, longest.size());
  EXPECT_EQ(0, FindLaunchTarget(longest, fs.Get()).error);
  const LaunchTarget tooLong = FindLaunchTarget(longest + "a", fs.Get());
  EXPECT_EQ(kLaunchCommandTooLong, tooLong.error);
  EXPECT_LE(tooLong.error, 32) << "must count as a failed launch";

  std::string many = "C:\\u.exe";
  for (int i = 0; i < 400; ++i) many += " a";
  const LaunchTarget t = FindLaunchTarget(many, fs.Get());
  EXPECT_EQ("C:\\u.exe", t.program);
  // The 400 extra tokens pass the 256-token limit, yet the arguments are the whole rest of the
  // line from offset 9, so the limit bounds only the program search.
  EXPECT_EQ(many.substr(9), t.arguments);
}

TEST(LaunchTarget, ProgramBeyondThe256thTokenIsNotLookedFor) {
  FakeFileSystem fs;
  std::string line;
  for (int i = 0; i < 256; ++i) line += "w ";
  fs.paths = {line + "x"};
  line += "x";
  // The 256 "w" tokens come before the "x" that completes the only existing path, so the run
  // naming it would end at token 257; each of the 256 runs within the limit is probed once and
  // fails.
  EXPECT_EQ(kLaunchFileNotFound, FindLaunchTarget(line, fs.Get()).error);
  EXPECT_EQ(256u, fs.asked.size());
}

TEST(LaunchErrorText, KnownCodesAndFallback) {
  const struct {
    long code;
    const char* text;
  } cases[] = {
      {0, "The operating system is out of memory or resources."},
      {2, "The specified file was not found."},
      {3, "The specified path was not found."},
      {5, "The operating system denied access to the specified file. "},
      {8, "There was not enough memory to complete the operation."},
      {11, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."},
      {26, "A sharing violation occurred."},
      {27, "The filename association is incomplete or invalid."},
      {28, "The DDE transaction could not be completed because the request timed out."},
      {29, "The DDE transaction failed."},
      {30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
      {31, "There is no application associated with the given filename extension."},
      {32, "The specified dynamic-link library was not found. "},
      {kLaunchCommandTooLong, "The command line is longer than 2047 characters."},
      {4, "No error."},
      {-1, "No error."},
      {33, "No error."},
      {0x7fffffffL, "No error."},
  };
  // Codes 0 to 32 follow ShellExecute's failure results, and unlisted codes such as 4, 33, -1 and
  // 0x7fffffff fall back to "No error.". The texts for 5 and 32 end in a blank, which STREQ
  // requires byte for byte.
  for (const auto& c : cases) EXPECT_STREQ(c.text, GetShellExecuteErrorString(c.code)) << c.code;
}
