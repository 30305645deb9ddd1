// Feeds arbitrary registry texts to the choice of an entry's uninstall command. A quiet command is
// only ever the entry's own quiet string or the system folder's MsiExec with a well-formed product code
// and /norestart; never a guess. The machine answers from the input too: a path exists when the quiet
// string holds it, and the search finds every name in the Downloads folder (a planted copy).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/uninstall_plan.h"
#include "shell/launch_command.h"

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
  const std::string known = entry.quietUninstallString;
  const LaunchFileSystem machine = {
      [&known](const std::string& p) { return !p.empty() && known.find(p) != std::string::npos; },
      [](const std::string& name, std::string* full) {
        *full = "C:\\Downloads\\" + name;
        return true;
      },
      [](const std::string& p) { return p.size() % 3 == 0; }, "C:\\Windows\\system32\\msiexec.exe"};
  const std::string system = "\"" + machine.systemMsiExec + "\"";
  std::string code;
  if (FindMsiProductCode(entry.uninstallString, machine, &code) && !IsProductCode(code)) __builtin_trap();
  const ChosenCommand quiet = ChooseUninstallCommand(entry, true, machine);
  if (quiet.runnable != quiet.reason.empty()) __builtin_trap();
  // A command of the entry's runs as it stands, or with a bare MsiExec turned into the system's:
  // nothing that a search finds ever runs in MsiExec's place.
  const auto ownOrSystem = [&](const ChosenCommand& chosen, const std::string& own) {
    return chosen.command == own || chosen.command.compare(0, system.size(), system) == 0;
  };
  if (quiet.runnable && quiet.command != entry.quietUninstallString) {
    const std::string prefix = system + " /X", suffix = " /qn /norestart";
    const bool built = quiet.command.size() == prefix.size() + 38 + suffix.size() &&
                       !quiet.command.compare(0, prefix.size(), prefix) &&
                       IsProductCode(quiet.command.substr(prefix.size(), 38)) &&
                       !quiet.command.compare(prefix.size() + 38, suffix.size(), suffix) &&
                       quiet.windowsInstaller;
    if (!built && !ownOrSystem(quiet, entry.quietUninstallString)) __builtin_trap();
  }
  const ChosenCommand plain = ChooseUninstallCommand(entry, false, machine);
  if (plain.runnable && !ownOrSystem(plain, entry.uninstallString)) __builtin_trap();
  return 0;
}
