// Feeds arbitrary registry texts to the choice of an entry's uninstall command. A quiet command is
// only ever the entry's own quiet string or MsiExec with a well-formed product code; never a guess.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/uninstall_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Three fields split at the first two NUL bytes: key name, uninstall string, quiet string.
  EntryCommands entry;
  std::string* fields[] = {&entry.keyName, &entry.uninstallString, &entry.quietUninstallString};
  std::size_t field = 0;
  for (char c : bytes) {
    if (c == '\0' && field < 2) {
      ++field;
      continue;
    }
    fields[field]->push_back(c);
  }
  entry.windowsInstaller = size % 2 == 1;
  std::string code;
  if (FindMsiProductCode(entry.uninstallString, &code) && !IsProductCode(code)) __builtin_trap();
  const ChosenCommand quiet = ChooseUninstallCommand(entry, true);
  if (quiet.runnable != quiet.reason.empty()) __builtin_trap();
  if (quiet.runnable && quiet.command != entry.quietUninstallString) {
    const std::string prefix = "MsiExec.exe /X", suffix = " /qn";
    if (quiet.command.size() != prefix.size() + 38 + suffix.size() ||
        quiet.command.compare(0, prefix.size(), prefix) ||
        !IsProductCode(quiet.command.substr(prefix.size(), 38)) || !quiet.windowsInstaller)
      __builtin_trap();
  }
  const ChosenCommand plain = ChooseUninstallCommand(entry, false);
  if (plain.runnable && plain.command != entry.uninstallString) __builtin_trap();
  return 0;
}
