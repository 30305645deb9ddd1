// Feeds arbitrary bytes to the removal command-line parser. Whatever it accepts must be something
// the runner can carry out: entries that name something, a time limit within its bounds, a backup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/removal_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const bool ours = IsRemovalCommandLine(line);
  const RemovalCommand command = ParseRemovalCommandLine(line);
  if (!ours && command.kind != RemovalCommandKind::Invalid) __builtin_trap();
  switch (command.kind) {
    case RemovalCommandKind::Invalid:
      if (command.error.empty()) __builtin_trap();
      break;
    case RemovalCommandKind::Uninstall:
      if (command.entries.empty() || command.entries.size() != command.entryTexts.size()) __builtin_trap();
      for (const EntryArgument& entry : command.entries)
        if (entry.name.empty()) __builtin_trap();
      if (!(command.timeoutMinutes > 0) || command.timeoutMinutes > kMaxTimeoutMinutes) __builtin_trap();
      // At least a second, and the minutes given, rounded.
      if (command.timeoutMilliseconds < kMinTimeoutMilliseconds ||
          command.timeoutMilliseconds > kMaxTimeoutMinutes * 60000 ||
          command.timeoutMinutes * 60000 - command.timeoutMilliseconds > 0.5001 ||
          command.timeoutMilliseconds - command.timeoutMinutes * 60000 > 0.5001)
        __builtin_trap();
      break;
    case RemovalCommandKind::Restore:
      if (command.backup.empty()) __builtin_trap();
      break;
    case RemovalCommandKind::Usage:
      break;
  }
  return 0;
}
