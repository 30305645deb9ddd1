#include "app/command_line_switch.h"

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
  s.name = argument.substr(1);
  const std::size_t colon = s.name.find(':');
  if (colon != std::string_view::npos) {
    s.value = s.name.substr(colon + 1);
    s.name = s.name.substr(0, colon);
    s.hasValue = true;
  }
  return s;
}
