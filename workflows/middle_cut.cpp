#include "workflows/middle_cut.h"

namespace {

constexpr const char* kEllipsis = "...";

bool InsideSequence(const std::string& text, std::size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The longest n (a cut point not inside a UTF-8 sequence, n <= limit) for which fits(n) holds;
// fits is monotonic: true up to some n, false after.
std::size_t Longest(const std::string& text, std::size_t limit,
                    const std::function<bool(std::size_t)>& fits) {
  std::size_t low = 0, high = limit;  // fits(low) is assumed
  while (low < high) {
    const std::size_t mid = low + (high - low + 1) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

}  // namespace

std::string MiddleCut(const std::string& text, int width,
                      const std::function<int(const std::string&)>& measure) {
  if (measure(text) <= width) return text;
  const std::size_t slash = text.rfind('\\');
  const std::string last = slash == std::string::npos ? std::string() : text.substr(slash);
  if (slash != std::string::npos && slash > 0 && measure(kEllipsis + last) <= width) {
    std::size_t head = Longest(
        text, slash, [&](std::size_t n) { return measure(text.substr(0, n) + kEllipsis + last) <= width; });
    while (head > 0 && InsideSequence(text, head)) --head;
    return text.substr(0, head) + kEllipsis + last;
  }
  // Keep the end: the n last bytes.
  std::size_t tail = Longest(text, text.size(), [&](std::size_t n) {
    return measure(kEllipsis + text.substr(text.size() - n)) <= width;
  });
  while (tail > 0 && InsideSequence(text, text.size() - tail)) --tail;
  return kEllipsis + text.substr(text.size() - tail);
}
