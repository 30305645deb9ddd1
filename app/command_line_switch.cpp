/*
 * Recognises command-line switches, splits them at their first colon, and parses /timeout minutes
 * into rounded milliseconds.
 */
#include "app/command_line_switch.h"

#include <cmath>

#include "catalogue/text_rules.h"

bool CommandLine_IsSwitch(std::string_view argument) {
  return !argument.empty() && (argument[0] == '/' || argument[0] == '-');
}

bool CommandLine_IsUsageSwitch(std::string_view argument) {
  return CommandLine_IsSwitch(argument) && argument.substr(1) == "?";
}

bool CommandLine_IsNamedSwitch(std::string_view argument, std::string_view name) {
  return CommandLine_IsSwitch(argument) && STR_EqualNoCase(argument.substr(1), name);
}

CommandLineSwitch CommandLine_SplitSwitch(std::string_view argument) {
  CommandLineSwitch s;
  // The first character is dropped without a check, so argument must be non-empty (substr(1) of an
  // empty view throws std::out_of_range). Only the first colon splits: "/a:b:c" gives name "a" and
  // value "b:c".
  s.name = argument.substr(1);
  const std::size_t colon = s.name.find(':');
  if (colon != std::string_view::npos) {
    s.value = s.name.substr(colon + 1);
    s.name = s.name.substr(0, colon);
    s.hasValue = true;
  }
  return s;
}

bool CommandLine_ParseMinutes(std::string_view text, double* minutes, unsigned long* milliseconds) {
  if (text.empty() || text.size() > 16) return false;
  double value = 0, scale = 0;
  bool digits = false;
  for (char c : text) {
    // Only the first '.' starts the fraction; a second one reaches the non-digit branch and fails.
    // From then on scale is the place value of the next fraction digit.
    if (c == '.' && scale == 0) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        scale /= 10;
        value += (c - '0') * scale;
      }
    } else {
      return false;
    }
  }
  if (!digits || value > kMaxTimeoutMinutes) return false;
  // Example: "1.5" gives 90000 ms; "0.01" gives 600 ms and fails the one-second bound; "10080",
  // exactly a week, passes.
  const double rounded = std::floor(value * 60000.0 + 0.5);
  if (rounded < kMinTimeoutMilliseconds) return false;
  *minutes = value;
  *milliseconds = static_cast<unsigned long>(rounded);
  return true;
}
