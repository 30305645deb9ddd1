// Feeds arbitrary bytes to the entry argument parser and resolves what it accepts against a small
// list. Whatever it accepts names something, and a label it builds names exactly one entry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/entry_argument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  EntryArgument entry;
  std::string error;
  if (!ParseEntryArgument(text, &entry, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (entry.name.empty()) __builtin_trap();
  if (entry.source != kEntryAnySource && entry.name.find('\\') != std::string::npos) __builtin_trap();
  const std::vector<EntryCandidate> list = {
      {kSourceMachine, entry.name, "x"},
      {kSourceUser, "k", entry.name},
      {kSourceMachine64, entry.name, entry.name},
  };
  const EntryResolution r = ResolveEntryArgument(entry, list);
  if ((r.match == EntryMatch::Found) != (r.indexes.size() == 1)) __builtin_trap();
  if ((r.match == EntryMatch::Ambiguous) != (r.indexes.size() > 1)) __builtin_trap();
  if (entry.source == kEntryAnySource && r.match != EntryMatch::Ambiguous) __builtin_trap();
  if (r.match == EntryMatch::Ambiguous) EntryAmbiguityMessage(text, list, r.indexes);
  if (entry.source != kEntryAnySource && entry.name.find('\\') == std::string::npos) {
    EntryArgument again;
    if (!ParseEntryArgument(EntryKeyLabel(entry.source, entry.name), &again, &error)) __builtin_trap();
    if (again.source != entry.source || again.name != entry.name) __builtin_trap();
  }
  return 0;
}
