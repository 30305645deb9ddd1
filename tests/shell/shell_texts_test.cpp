/*
 * Checks two text helpers. FormatErrorText fills a printf-style pattern with no length cap, so a
 * 3000-character argument comes back whole; it gives an empty string for a null pattern and turns
 * %% into one percent sign. HelpFilePathFor replaces the last path component with uninstaller.chm.
 */
#include "shell/shell_texts.h"

#include <gtest/gtest.h>

#include <string>

TEST(ErrorText, LongMessagesAreKeptWhole) {
  const std::string command(3000, 'c');
  const std::string text =
      FormatErrorText("Couldn't execute command %s\r\nThe following error(s) occured:\r\n%s", command.c_str(),
                      "The specified file was not found.");
  EXPECT_EQ("Couldn't execute command " + command +
                "\r\nThe following error(s) occured:\r\nThe specified file was not found.",
            text);
  EXPECT_EQ("", FormatErrorText(nullptr));
  EXPECT_EQ("100%", FormatErrorText("%d%%", 100));
}

TEST(HelpFile, LiesBesideTheExecutable) {
  EXPECT_EQ("C:\\Tools\\uninstaller.chm", HelpFilePathFor("C:\\Tools\\app.exe"));
  EXPECT_EQ("C:\\uninstaller.chm", HelpFilePathFor("C:\\app.exe"));
  EXPECT_EQ("\\\\server\\share\\dir\\uninstaller.chm", HelpFilePathFor("\\\\server\\share\\dir\\x.exe"));
  // With no backslash in the path, the whole name is replaced and only the bare help file name is
  // left.
  EXPECT_EQ("uninstaller.chm", HelpFilePathFor("app.exe"));
}
