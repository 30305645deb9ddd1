// Fuzzes the leftover set manifest decoder. Whatever it accepts encodes back to the same contents: a
// format 2 or 3 text to the very same bytes (the decoder takes nothing the encoder would not write, so
// a restore never acts on a half-read line), a format 1 text to a format 2 one that reads back alike.
// Every place it names is judged as a restore judges it: a place taken as restorable never steps out
// of where it appears to be ('/' is a separator in a path, a plain character in a key name).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backup/leftover_item.h"
#include "backup/leftover_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LeftoverManifest manifest;
  if (!LeftoverManifest_Decode(text, &manifest)) return 0;
  for (const LeftoverManifestEntry& entry : manifest.entries) {
    LeftoverItem item;
    item.kind = entry.kind;
    item.root = entry.root;
    item.path = entry.path;
    item.valueName = entry.valueName;
    const std::string steps = "\\" + entry.path + "\\";
    if (Leftover_IsRestorablePlace(item) &&
        (steps.find("\\..\\") != std::string::npos || steps.find("\\.\\") != std::string::npos ||
         entry.path.find("\\\\", 1) != std::string::npos ||
         (!Leftover_IsRegistry(item) && entry.path.find('/') != std::string::npos)))
      std::abort();
    Leftover_Depth(item);
  }
  const std::string encoded = LeftoverManifest_Encode(manifest);
  if (manifest.version >= 2) {
    if (encoded != text) std::abort();
    return 0;
  }
  LeftoverManifest again;
  if (manifest.version != 1 || !LeftoverManifest_Decode(encoded, &again) || !(again == manifest) ||
      again.version != 2)
    std::abort();
  return 0;
}
