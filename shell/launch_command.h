// How a whole command line (an uninstall command, say) is turned into the program the shell starts
// and the argument text handed to it, and the texts of the shell's launch error codes.
//
// The line is cut into tokens; the shortest run of leading tokens that, joined by single blanks,
// names an existing file is the program ("C:\Program Files\App\u.exe /S" needs no quotes). A run
// that names a folder is the program only when no run names a file: otherwise the unquoted
// "C:\Program Files (x86)\Vendor App\uninst.exe /S" would open the folder "C:\Program Files".
// When no run names anything, the first token is looked up the way the executable search finds it
// ("MsiExec.exe /X{...}"). Launching, waiting for an uninstaller, the plan of /uninstall and the
// leftover search all take the program from here. The arguments are the rest of the line as it stands, quotes
// kept, so a quoted argument with blanks reaches the program as one argument.
//
// Platform-free: the existence question and the search are passed in; launch_win.cpp supplies the
// real ones and starts the program.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t kLaunchBufSize = 2048;  // command lines and program paths: 2047 bytes at most
constexpr int kMaxLaunchTokens = 256;         // only these take part in finding the program

// Launch result codes: above 32 the shell started something; the rest are failures.
constexpr long kLaunchFileNotFound = 2;
// Our own refusal of a line longer than kLaunchBufSize - 1 bytes. The shell never returns 24 from a
// launch, and it is a failure code like the shell's own.
constexpr long kLaunchCommandTooLong = 24;

// A token's text is line[begin, end); scanning resumed at `next` (past a closing quote or the
// separator that ended it).
struct CommandLineToken {
  std::size_t begin;
  std::size_t end;
  std::size_t next;
};

// Bytes 1 to 32 separate tokens (bytes 128 to 255 belong to tokens). A token that opens with a
// double quote runs to the next one or to the end of the line; an unquoted token ends at the next
// byte from 0 to 32, and a quote inside it is an ordinary byte. At most kMaxLaunchTokens tokens.
std::vector<CommandLineToken> TokeniseCommandLine(std::string_view line);

struct LaunchFileSystem {
  // Whether a file or directory of that path exists.
  std::function<bool(const std::string& path)> exists;
  // The executable search with the default extension ".exe"; the full path of what it found.
  std::function<bool(const std::string& name, std::string* fullPath)> search;
  // Whether an existing path is a directory; without it every existing path counts as a file.
  std::function<bool(const std::string& path)> isFolder;
};

struct LaunchTarget {
  long error = 0;  // 0 with a program; otherwise the launch code that reports the failure
  std::string program;
  std::string arguments;
};

LaunchTarget FindLaunchTarget(std::string_view commandLine, const LaunchFileSystem& fs);

// The text of a launch result code; "No error." for codes it does not know, negative ones included.
const char* GetShellExecuteErrorString(long code);
