// Texts the services build: the error dialog's message and the help file's path.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

// printf-style formatting of any length; the whole message is kept, however long the command line
// or document name in it.
std::string FormatErrorTextV(const char* format, va_list args);
std::string FormatErrorText(const char* format, ...);

constexpr const char* kHelpFileName = "uninstaller.chm";

// The help file beside the executable: everything from the path's last backslash on is replaced by
// "\uninstaller.chm". A path without a backslash gives the bare file name.
std::string HelpFilePathFor(std::string_view exePath);
