/*
 * Splits a command line into tokens and tests ever longer runs of leading tokens against the
 * passed-in file system to find the program. The order of preference is a bare msiexec name, then
 * the first run naming a file, then the first run naming a folder, then the executable search for
 * the first token. If all of these fail, the result is the file-not-found code.
 */
#include "shell/launch_command.h"

#include "catalogue/text_rules.h"

namespace {

bool IsSeparator(unsigned char c) { return c >= 1 && c <= 32; }
bool EndsUnquotedToken(unsigned char c) { return c <= 32; }

std::string TokenText(std::string_view line, const CommandLineToken& t) {
  return std::string(line.substr(t.begin, t.end - t.begin));
}

// The line after a token, leading separators skipped, the rest exactly as it stands.
std::string ArgumentsAfter(std::string_view line, const CommandLineToken& last) {
  std::size_t at = last.next;
  while (at < line.size() && IsSeparator(static_cast<unsigned char>(line[at]))) ++at;
  return std::string(line.substr(at));
}

}  // namespace

std::vector<CommandLineToken> TokeniseCommandLine(std::string_view line) {
  line = line.substr(0, line.find('\0'));  // the line ends at its first NUL, as a C string does
  std::vector<CommandLineToken> tokens;
  std::size_t at = 0;
  // Tokens past the 256th are neither made nor searched, though ArgumentsAfter still returns the
  // whole rest of the line.
  while (at < line.size() && static_cast<int>(tokens.size()) < kMaxLaunchTokens) {
    while (at < line.size() && IsSeparator(static_cast<unsigned char>(line[at]))) ++at;
    if (at >= line.size()) break;
    CommandLineToken t{};
    // A quote with no closing partner runs the token to the end of the line.
    if (line[at] == '"') {
      t.begin = at + 1;
      t.end = t.begin;
      while (t.end < line.size() && line[t.end] != '"') ++t.end;
    } else {
      t.begin = at;
      t.end = at;
      while (t.end < line.size() && !EndsUnquotedToken(static_cast<unsigned char>(line[t.end]))) ++t.end;
    }
    // The closing quote or the separator is cut off.
    t.next = t.end < line.size() ? t.end + 1 : t.end;
    tokens.push_back(t);
    at = t.next;
  }
  return tokens;
}

LaunchTarget FindLaunchTarget(std::string_view commandLine, const LaunchFileSystem& fs) {
  LaunchTarget target;
  commandLine = commandLine.substr(0, commandLine.find('\0'));
  // The check comes after the cut at NUL, so only the bytes before it count: 2047 pass, 2048 fail.
  if (commandLine.size() > kLaunchBufSize - 1) {
    target.error = kLaunchCommandTooLong;
    return target;
  }
  const std::vector<CommandLineToken> tokens = TokeniseCommandLine(commandLine);
  // A bare msiexec or msiexec.exe, in any letter case, goes to the configured system copy. Without
  // a configured copy, the name falls through to the runs and the search like any other.
  if (!tokens.empty() && !fs.systemMsiExec.empty() &&
      IsBareMsiExecName(TokenText(commandLine, tokens.front()))) {
    target.program = fs.systemMsiExec;
    target.arguments = ArgumentsAfter(commandLine, tokens.front());
    return target;
  }
  // A file first; a folder only when no run of tokens names a file.
  const CommandLineToken* folderEnd = nullptr;
  std::string path, folder;
  for (const CommandLineToken& t : tokens) {
    if (&t != &tokens.front()) path += ' ';
    path += TokenText(commandLine, t);
    // Without an exists function no run can match, and only the search remains.
    if (!fs.exists || !fs.exists(path)) continue;
    if (fs.isFolder && fs.isFolder(path)) {
      // Only the shortest folder run is kept; the loop goes on looking for a file.
      if (!folderEnd) folderEnd = &t, folder = path;
      continue;
    }
    target.program = path;
    target.arguments = ArgumentsAfter(commandLine, t);
    return target;
  }
  if (folderEnd) {
    target.program = folder;
    target.arguments = ArgumentsAfter(commandLine, *folderEnd);
    target.folder = true;
    return target;
  }
  // Commands such as "MsiExec.exe /X{...}" or "rundll32.exe ..." name their program without a path.
  std::string found;
  if (!tokens.empty() && fs.search && fs.search(TokenText(commandLine, tokens.front()), &found) &&
      !found.empty()) {
    target.program = found;
    target.arguments = ArgumentsAfter(commandLine, tokens.front());
    return target;
  }
  target.error = kLaunchFileNotFound;
  return target;
}

bool IsBareMsiExecName(std::string_view word) {
  return STR_EqualNoCase(word, "msiexec") || STR_EqualNoCase(word, "msiexec.exe");
}

const char* GetShellExecuteErrorString(long code) {
  switch (code) {
    case 0:
      return "The operating system is out of memory or resources.";
    case 2:
      return "The specified file was not found.";
    case 3:
      return "The specified path was not found.";
    case 5:
      return "The operating system denied access to the specified file. ";
    case 8:
      return "There was not enough memory to complete the operation.";
    case 11:
      return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case kLaunchCommandTooLong:
      return "The command line is longer than 2047 characters.";
    case 26:
      return "A sharing violation occurred.";
    case 27:
      return "The filename association is incomplete or invalid.";
    case 28:
      return "The DDE transaction could not be completed because the request timed out.";
    case 29:
      return "The DDE transaction failed.";
    case 30:
      return "The DDE transaction could not be completed because other DDE transactions were being "
             "processed.";
    case 31:
      return "There is no application associated with the given filename extension.";
    case 32:
      return "The specified dynamic-link library was not found. ";
    // Codes above 32, which are successful launches, land here too.
    default:
      return "No error.";
  }
}
