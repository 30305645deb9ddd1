#include "app/console_companion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ConsoleCompanion, HandsOnEverythingAfterItsOwnName) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"Reverezaviv /uninstall App", L"/uninstall App"},
      {L"\"C:\\Program Files\\Vemo\\Reverezaviv.com\"  /restore \"a b\"", L"/restore \"a b\""},
      {L"\"C:\\Odd\"name.com /x", L"name.com /x"},  // argument 0 ends at the closing quote
      {L"Reverezaviv.com\t\"x\\\\\" \\\"y", L"\"x\\\\\" \\\"y"},
      {L"Reverezaviv", L""},
      {L"\"unclosed name /x", L""},
      {L"", L""},
      {L"Reverezaviv /a   ", L"/a   "},  // trailing blanks are the caller's
  };
  for (const auto& [line, arguments] : cases) EXPECT_EQ(arguments, ArgumentsAfterProgramName(line)) << line;
  EXPECT_EQ(L"\"C:\\P F\\Reverezaviv.exe\" /x", ProgramCommandLine(L"C:\\P F\\Reverezaviv.exe", L"/x"));
  EXPECT_EQ(L"\"C:\\Reverezaviv.exe\"", ProgramCommandLine(L"C:\\Reverezaviv.exe", L""));
}

TEST(ConsoleCompanion, TheProgramRunsAsInvokerWithTheCallersOtherLayersKept) {
  using Env = std::vector<std::wstring>;
  const std::pair<Env, Env> cases[] = {
      {{L"=C:=C:\\x", L"PATH=C:\\w"}, {L"=C:=C:\\x", L"PATH=C:\\w", L"__COMPAT_LAYER=RunAsInvoker"}},
      {{L"__compat_layer=HighDpiAware", L"A=1"}, {L"A=1", L"__COMPAT_LAYER=RunAsInvoker HighDpiAware"}},
      {{L"__COMPAT_LAYER=runasinvoker"}, {L"__COMPAT_LAYER=RunAsInvoker"}},
      {{L"__COMPAT_LAYER= RunAsAdmin  HighDpiAware RunAsHighest "},
       {L"__COMPAT_LAYER=RunAsInvoker HighDpiAware"}},
      {{L"__COMPAT_LAYER="}, {L"__COMPAT_LAYER=RunAsInvoker"}},
      {{L"__COMPAT_LAYERS=x"}, {L"__COMPAT_LAYERS=x", L"__COMPAT_LAYER=RunAsInvoker"}},
  };
  for (const auto& [environment, expected] : cases)
    EXPECT_EQ(expected, EnvironmentRunningAsInvoker(environment));
}
