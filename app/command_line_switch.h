// Switches of the program's command lines (reports, removal, leftovers): an argument that starts
// with '/' or '-', its name compared with A-Z folded, and an optional value after the first colon
// ("/fields:Version,Publisher"). No Windows here.
#pragma once

#include <string_view>

// A time limit in minutes (/timeout of /uninstall and /trace): at most a week, and at least one second
// once rounded to milliseconds, so that a limit never ends before anything could run.
constexpr double kMaxTimeoutMinutes = 7 * 24 * 60;
constexpr unsigned long kMinTimeoutMilliseconds = 1000;

bool CommandLine_IsSwitch(std::string_view argument);
// "/?" or "-?".
bool CommandLine_IsUsageSwitch(std::string_view argument);
// Whether argument is the switch `name` (lower case, without its '/' or '-'), with no value.
bool CommandLine_IsNamedSwitch(std::string_view argument, std::string_view name);

// A switch split at its first colon: "/Fields:Version" is name "Fields" (as typed) and value
// "Version"; hasValue tells "/fields:" (an empty value) from "/fields".
struct CommandLineSwitch {
  std::string_view name;
  std::string_view value;
  bool hasValue = false;
};
CommandLineSwitch CommandLine_SplitSwitch(std::string_view argument);

// Minutes as digits with an optional decimal fraction; no sign, no exponent, nothing else. The limit
// is that many milliseconds rounded; false outside the bounds above.
bool CommandLine_ParseMinutes(std::string_view text, double* minutes, unsigned long* milliseconds);
