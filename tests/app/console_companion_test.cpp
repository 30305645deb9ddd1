/*
 * Checks the console companion's pure helpers: where its own name ends on a command line, how the
 * program's command line is formed, what environment the program gets, and how the caller's layer
 * is read back. EnvironmentForProgram records that layer as "unset" or "set:" plus the raw value,
 * and DecodeCallerLayer reverses it.
 */
#include "app/console_companion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The name ends at the first blank or tab outside a quoted run, and the blanks after it are
// dropped; with an unclosed quote the whole line is the name, so nothing is handed on.
TEST(ConsoleCompanion, HandsOnEverythingAfterItsOwnNameAsTheCRuntimeEndsIt) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"Reverezaviv /uninstall App", L"/uninstall App"},
      {L"\"C:\\Program Files\\Vemo\\Reverezaviv.com\"  /restore \"a b\"", L"/restore \"a b\""},
      // A quote inside the name opens a quoted run: the name goes on to the first blank outside one.
      {L"C:\\\"Program Files\"\\R\\Reverezaviv.com /uninstall X", L"/uninstall X"},
      {L"\"C:\\Odd\"name.com /x", L"/x"},
      {L"\"C:\\A B\"\\\"C D\"\\R.com\t/x y", L"/x y"},
      {L"Reverezaviv.com\t\"x\\\\\" \\\"y", L"\"x\\\\\" \\\"y"},
      {L"Reverezaviv", L""},
      {L"\"unclosed name /x", L""},
      {L"", L""},
      {L"Reverezaviv /a   ", L"/a   "},  // trailing blanks are the caller's
  };
  for (const auto& [line, arguments] : cases) EXPECT_EQ(arguments, ArgumentsAfterProgramName(line)) << line;
  // The path is always quoted; a space and the arguments follow only when there are any.
  EXPECT_EQ(L"\"C:\\P F\\Reverezaviv.exe\" /x", ProgramCommandLine(L"C:\\P F\\Reverezaviv.exe", L"/x"));
  EXPECT_EQ(L"\"C:\\Reverezaviv.exe\"", ProgramCommandLine(L"C:\\Reverezaviv.exe", L""));
}

// The caller's __COMPAT_LAYER, found in any case, moves to the end as RunAsInvoker followed by its
// other layers, with RunAsInvoker, RunAsAdmin and RunAsHighest dropped and spacing tightened;
// other variables keep their order.
TEST(ConsoleCompanion, TheProgramRunsAsInvokerAndCarriesTheCallersOwnLayerExactly) {
  using Env = std::vector<std::wstring>;
  const std::pair<Env, Env> cases[] = {
      {{L"=C:=C:\\x", L"PATH=C:\\w"},
       {L"=C:=C:\\x", L"PATH=C:\\w", L"__COMPAT_LAYER=RunAsInvoker", L"REVEREZAVIV_CALLER_LAYER=unset"}},
      {{L"__compat_layer=HighDpiAware", L"A=1"},
       {L"A=1", L"__COMPAT_LAYER=RunAsInvoker HighDpiAware", L"REVEREZAVIV_CALLER_LAYER=set:HighDpiAware"}},
      {{L"__COMPAT_LAYER=runasinvoker"},
       {L"__COMPAT_LAYER=RunAsInvoker", L"REVEREZAVIV_CALLER_LAYER=set:runasinvoker"}},
      // The program never asks for elevation, but what it starts runs at the caller's own layer.
      {{L"__COMPAT_LAYER= RunAsAdmin  HighDpiAware RunAsHighest "},
       {L"__COMPAT_LAYER=RunAsInvoker HighDpiAware",
        L"REVEREZAVIV_CALLER_LAYER=set: RunAsAdmin  HighDpiAware RunAsHighest "}},
      {{L"__COMPAT_LAYER="}, {L"__COMPAT_LAYER=RunAsInvoker", L"REVEREZAVIV_CALLER_LAYER=set:"}},
      {{L"__COMPAT_LAYERS=x"},
       {L"__COMPAT_LAYERS=x", L"__COMPAT_LAYER=RunAsInvoker", L"REVEREZAVIV_CALLER_LAYER=unset"}},
      // A caller's own REVEREZAVIV_CALLER_LAYER (a companion started from a program it started) is
      // replaced by this caller's.
      {{L"reverezaviv_caller_layer=set:Old", L"__COMPAT_LAYER=Win7RTM"},
       {L"__COMPAT_LAYER=RunAsInvoker Win7RTM", L"REVEREZAVIV_CALLER_LAYER=set:Win7RTM"}},
  };
  for (const auto& [environment, expected] : cases) EXPECT_EQ(expected, EnvironmentForProgram(environment));
}

TEST(ConsoleCompanion, TheCallersLayerReadsBackExactly) {
  const struct {
    const wchar_t* encoded;
    bool valid, present;
    const wchar_t* layer;
  } cases[] = {
      {L"unset", true, false, L""},
      {L"set:", true, true, L""},
      {L"set:RunAsAdmin", true, true, L"RunAsAdmin"},
      {L"set: a  b ", true, true, L" a  b "},
      {L"", false, false, L""},
      {L"Unset", false, false, L""},
      {L"RunAsAdmin", false, false, L""},
      {L"SET:x", false, false, L""},
  };
  // The outputs start opposite to the expected values, so a valid decode must write both; after an
  // invalid one they are not checked.
  for (const auto& c : cases) {
    bool present = !c.present;
    std::wstring layer = L"untouched";
    EXPECT_EQ(c.valid, DecodeCallerLayer(c.encoded, &present, &layer)) << c.encoded;
    if (!c.valid) continue;
    EXPECT_EQ(c.present, present) << c.encoded;
    EXPECT_EQ(c.layer, layer) << c.encoded;
  }
}
