#include "app/command_line_split.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(CommandLineSplit, ArgumentsSplitByTheWindowsRules) {
  using Args = std::vector<std::string>;
  const std::pair<const char*, Args> cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"/web  out.htm\t/fields:Version", {"/web", "out.htm", "/fields:Version"}},
      {"/simple \"C:\\My Reports\\audit.txt\"", {"/simple", "C:\\My Reports\\audit.txt"}},
      {"/fields:\"Version, Help Link\"", {"/fields:Version, Help Link"}},
      {"\"\" x", {"", "x"}},
      {"a\\\\b \\\\server\\share", {"a\\\\b", "\\\\server\\share"}},  // backslashes alone stay as they are
      {"\"C:\\dir\\\\\" next", {"C:\\dir\\", "next"}},  // 2n before a quote: n, the quote closes
      {"say\\\"hi\\\"", {"say\"hi\""}},                 // 2n+1: n and a literal quote
      {"\"a \"\"b\"\" c\"", {"a \"b\" c"}},             // "" inside quotes is one quote
      {"\"open to the end", {"open to the end"}},
      {"C:\\Caf\xe9 R\xe9sum\xe9.txt", {"C:\\Caf\xe9", "R\xe9sum\xe9.txt"}},  // bytes above 127 are no blanks
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(expected, SplitCommandLineArguments(line)) << line;
}
