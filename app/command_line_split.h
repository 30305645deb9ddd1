// Splitting a command line into its arguments, for every command-line verb (the reports, /leftovers,
// /uninstall, /restore, /export).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Command-line arguments by the rules Windows programs use (CommandLineToArgv): blanks and tabs
// separate; a double quote starts or ends a quoted part (blanks inside belong to the argument) and
// "" inside a quoted part is one quote; 2n backslashes before a quote give n backslashes and the
// quote acts, 2n+1 give n backslashes and a literal quote; other backslashes are literal.
std::vector<std::string> SplitCommandLineArguments(std::string_view commandLine);
