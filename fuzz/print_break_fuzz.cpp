// Feeds arbitrary display names to the print layout's line breaking. The first byte sets the column
// width; every byte of the name is measured as (byte % 7) + 1 units wide, so widths vary as they do
// with a real font. Whatever the name, every line must fit the column unless it is one character
// (one UTF-8 sequence) wider than the column by itself, and no byte may be lost but the blanks at a
// break.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reports/print_layout.h"

namespace {

int Measure(std::string_view text) {
  int width = 0;
  for (unsigned char c : text) width += (c % 7) + 1;
  return width;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int width = data[0] % 64;
  const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string broken = Print_BreakName(name, width, Measure);

  std::string kept, original;
  for (char c : broken)
    if (c != ' ' && c != '\r' && c != '\n') kept += c;
  for (char c : name)
    if (c != ' ' && c != '\r' && c != '\n') original += c;
  if (kept != original) __builtin_trap();

  std::size_t start = 0;
  while (start <= broken.size()) {
    std::size_t end = broken.find("\r\n", start);
    if (end == std::string::npos) end = broken.size();
    const std::string_view line(broken.data() + start, end - start);
    if (Measure(line) > width) {
      // Only a line that cannot be cut further may be wider: one character, or one UTF-8 sequence.
      std::size_t characters = 0;
      for (unsigned char c : line)
        if (!IsContinuation(c)) ++characters;
      if (characters > 1) __builtin_trap();
    }
    if (end == broken.size()) break;
    start = end + 2;
  }
  return 0;
}
