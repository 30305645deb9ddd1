// Fuzzes the reader of a shell link's stored local path: any bytes, read without going past their
// end; a path it accepts is a whole text without zero bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "workflows/shell_link_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string target;
  if (!ShellLink_LocalTarget(data, size, &target)) return 0;
  if (target.empty() || target.find('\0') != std::string::npos) std::abort();
  return 0;
}
