// The icon directory reader on arbitrary bytes, as a .ico file and as an RT_GROUP_ICON resource; every
// entry a file gives lies inside it, and the choice always names an entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "catalogue/icon_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<IconImageEntry> entries;
  if (IconDirectory_ParseFile(data, size, &entries)) {
    for (const IconImageEntry& e : entries) {
      if (e.where > size || e.bytes > size - e.where) std::abort();
    }
    for (int wanted : {16, 24, 48, 300}) {
      const int chosen = IconDirectory_Choose(entries, wanted);
      if (chosen < 0 || static_cast<std::size_t>(chosen) >= entries.size()) std::abort();
    }
  }
  IconDirectory_ParseGroup(data, size, &entries);
  return 0;
}
