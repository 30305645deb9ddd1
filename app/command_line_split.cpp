/*
 * Splits a command line into arguments in one left-to-right pass, tracking whether a quoted part
 * is open and resolving a run of backslashes only once it is known whether a quote follows it.
 */
#include "app/command_line_split.h"

namespace {

// Argument separators of Windows command lines; unlike the blanks of our texts, bytes above 127
// belong to names.
bool IsArgumentSeparator(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLineArguments(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && IsArgumentSeparator(line[i])) ++i;
    if (i >= line.size()) return arguments;
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsArgumentSeparator(line[i]))) {
      // For a\\"b the run of two gives one backslash and the quote still toggles; for a\\\"b the
      // run of three gives one backslash and a literal quote.
      if (line[i] == '\\') {
        std::size_t run = 0;
        while (i < line.size() && line[i] == '\\') ++run, ++i;
        if (i < line.size() && line[i] == '"') {
          argument.append(run / 2, '\\');
          if (run % 2 == 1) argument += line[i++];  // an escaped, literal quote
        } else {
          argument.append(run, '\\');
        }
      } else if (line[i] == '"') {
        // Only inside a quoted part does "" give one quote and keep the part open; outside one,
        // each quote just toggles.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += line[i++];
      }
    }
    arguments.push_back(std::move(argument));
  }
}
