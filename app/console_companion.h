// The text work of the console companion Reverezaviv.com (console_companion_win.cpp): what of its
// own command line it hands on, and the environment it gives the program. Platform-free; wide text,
// since the companion passes on exactly what it was given, whatever the code page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command line after the program's own name, as Windows programs find where argument 0 ends: a
// name that opens with a double quote runs to the next one, any other to the first blank or tab.
// The blanks after the name are dropped; the rest is kept byte for byte, quotes and all.
std::wstring_view ArgumentsAfterProgramName(std::wstring_view commandLine);

// The command line for the program: its quoted path, then the arguments as they were.
std::wstring ProgramCommandLine(std::wstring_view programPath, std::wstring_view arguments);

// The environment, as "NAME=value" strings, with __COMPAT_LAYER set to RunAsInvoker (last in the list),
// so that Windows starts the program at the caller's own rights instead of asking for elevation. The
// caller's other layers are kept after it; RunAsAdmin and RunAsHighest, which would contradict it, go.
std::vector<std::wstring> EnvironmentRunningAsInvoker(const std::vector<std::wstring>& environment);
