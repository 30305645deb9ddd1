// Fuzzes the leftover set manifest decoder. Whatever it accepts encodes back to the same text: the
// decoder takes nothing the encoder would not write, so a restore never acts on a half-read line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backup/leftover_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LeftoverManifest manifest;
  if (!LeftoverManifest_Decode(text, &manifest)) return 0;
  if (LeftoverManifest_Encode(manifest) != text) std::abort();
  return 0;
}
