// Feeds arbitrary bytes to the uninstall command analysis as a command text. The probe answers from
// the input's own bytes so both branches of every existence check are reached.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "catalogue/uninstall_command.h"

namespace {
bool Exists(const char* path, void* context) {
  const auto parity = *static_cast<const unsigned*>(context);
  return ((std::strlen(path) + parity) & 1) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // stops at an embedded NUL
  unsigned parity = size ? data[0] : 0;
  const FileProbe probe = {Exists, Exists, &parity};
  AnalyseUninstallString(text.c_str(), probe);
  if (bCommandStringLoaded && Command) {
    // Everything the analysis hands out lies inside its buffer.
    if (Command < Buf || Command >= Buf + kCommandBufSize) __builtin_trap();
    if (FileCount < 0 || FileCount > kMaxCommandFiles) __builtin_trap();
    for (int i = 0; i < FileCount; ++i)
      if (Files[i] < Buf || Files[i] >= Buf + kCommandBufSize) __builtin_trap();
  }
  return 0;
}
