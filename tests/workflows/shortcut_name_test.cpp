#include "workflows/shortcut_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// "(none)" when nothing qualifies; the output buffer then keeps what it held.
std::string Found(const char* commandLine) {
  char path[kShortcutPathSize] = "(none)";
  const bool found = ParseShortcutName(commandLine, path);
  EXPECT_EQ(found, std::strcmp(path, "(none)") != 0) << commandLine;
  return path;
}

}  // namespace

TEST(ShortcutName, FindsTheFirstTokenWithTheShortcutExtension) {
  struct Case {
    const char* commandLine;
    const char* found;
  } cases[] = {
      {"\"C:\\My Links\\Foo Editor.lnk\"", "C:\\My Links\\Foo Editor.lnk"},
      {"C:\\Links\\Foo.lnk", "C:\\Links\\Foo.lnk"},
      {"C:\\My Tools\\Tool.lnk", "Tools\\Tool.lnk"},  // unquoted blanks cut it into words
      // Letters outside ASCII are no blanks, in UTF-8 or in a single-byte code page.
      {"C:\\Users\\Zo\xc3\xab\\Desktop\\Caf\xc3\xa9.lnk", "C:\\Users\\Zo\xc3\xab\\Desktop\\Caf\xc3\xa9.lnk"},
      {"C:\\Users\\Zo\xeb\\Desktop\\Caf\xe9.lnk", "C:\\Users\\Zo\xeb\\Desktop\\Caf\xe9.lnk"},
      {"\xe6\x97\xa5\xe6\x9c\xac.lnk", "\xe6\x97\xa5\xe6\x9c\xac.lnk"},
      {"a.txt b.lnk c.lnk", "b.lnk"},
      {"/x \"C:\\A\\first.LNK\" second.lnk", "C:\\A\\first.LNK"},
      {"C:\\Links\\Foo.LnK", "C:\\Links\\Foo.LnK"},
      {"\"C:\\Open quote\\never closed.lnk", "C:\\Open quote\\never closed.lnk"},
      {"\t\r\n  x.lnk  ", "x.lnk"},
      {"\"a\"b.lnk", "b.lnk"},  // the closing quote ends the token; the next starts right after
      {".lnk", ".lnk"},
      {"C:\\my.lnk\\tool.exe", "(none)"},  // the last dot decides
      {"C:\\Links\\Foo.lnk2", "(none)"},
      {"C:\\Links\\Foo.ln", "(none)"},
      {"C:\\Links\\Foo", "(none)"},
      {"", "(none)"},
      {"   \t  ", "(none)"},
      {"\"\"", "(none)"},
      {"\"", "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, Found(c.commandLine)) << c.commandLine;
}

TEST(ShortcutName, NullCommandLineFindsNothing) {
  char path[kShortcutPathSize] = "kept";
  EXPECT_FALSE(ParseShortcutName(nullptr, path));
  EXPECT_STREQ("kept", path);
}

TEST(ShortcutName, LongCommandLinesAreCutTo2047BytesFirst) {
  // The shortcut lies beyond the working copy: not seen.
  const std::string beyond = std::string(2047, 'x') + " a.lnk";
  EXPECT_EQ("(none)", Found(beyond.c_str()));
  // A token cut by the limit is judged as cut.
  const std::string cut = std::string(2040, ' ') + "abc.lnk" + "zzz";
  EXPECT_EQ("abc.lnk", Found(cut.c_str()));
  // A token of 2047 bytes fills the output exactly.
  const std::string whole = std::string(2043, 'y') + ".lnk";
  EXPECT_EQ(whole, Found(whole.c_str()));
}

TEST(ShortcutName, ProgramNameIsTheFileNameUpToItsFirstDot) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\Links\\Foo Editor.lnk", "Foo Editor"},
      {"C:\\Links\\Foo Editor 2.0.lnk", "Foo Editor 2"},
      {"C:\\Links\\Foo 1.5 Setup.lnk", "Foo 1"},
      {"C:\\my.dir\\Tool.lnk", "Tool"},  // only the file name is cut
      {"Plain.lnk", "Plain"},
      {"C:/Links/Foo.lnk", "C:/Links/Foo"},  // only the backslash separates folders
      {"C:\\Links\\.lnk", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, ShortcutProgramName(c.path)) << c.path;
}

TEST(ShortcutName, NotFoundMessageNamesTheProgramAndFitsItsBuffer) {
  EXPECT_EQ("Application \"Foo 1\" not found in the uninstall list.\r\nTry searching using Search Panel.",
            AppNotFoundMessage("Foo 1"));
  const std::string fits(1965, 'n');
  const std::string message = AppNotFoundMessage(fits);
  EXPECT_EQ(kAppNotFoundMessageSize - 1, message.size());
  EXPECT_NE(std::string::npos, message.find("\"" + fits + "\""));
  const std::string tooLong = AppNotFoundMessage(std::string(5000, 'n'));
  EXPECT_EQ(kAppNotFoundMessageSize - 1, tooLong.size());
  EXPECT_EQ(message, tooLong) << "the name is cut, the sentence stays whole";
}
