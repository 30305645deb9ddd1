// Feeds arbitrary bytes to the shortcut tokenizer as a command line, and whatever it finds to the
// program name rule and the not-found message.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "workflows/shortcut_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string commandLine(reinterpret_cast<const char*>(data), size);  // stops at an embedded NUL
  char path[kShortcutPathSize + 1];
  std::memset(path, 'G', sizeof path);  // the guard byte past the buffer must stay
  path[0] = '\0';
  if (ParseShortcutName(commandLine.c_str(), path)) {
    if (path[kShortcutPathSize] != 'G') __builtin_trap();
    const std::size_t length = strnlen(path, kShortcutPathSize);
    if (length == kShortcutPathSize || length < 4) __builtin_trap();
    const std::string name = ShortcutProgramName(path);
    if (name.size() > length || name.find('.') != std::string::npos) __builtin_trap();
    if (AppNotFoundMessage(name).size() >= kAppNotFoundMessageSize) __builtin_trap();
  } else if (path[0] != '\0') {
    __builtin_trap();  // a miss leaves the output alone
  }
  return 0;
}
