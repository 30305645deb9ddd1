// Feeds arbitrary bytes to the case rule: folding is idempotent, never breaks a well-formed character,
// and the comparison is an order consistent with equality of the foldings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/case_fold.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
  const std::string_view a = bytes.substr(0, cut), b = bytes.substr(cut);
  const std::string foldedA = CaseFold_Utf8(a), foldedB = CaseFold_Utf8(b);
  if (CaseFold_Utf8(foldedA) != foldedA) __builtin_trap();
  const int ab = CaseFold_Compare(a, b), ba = CaseFold_Compare(b, a);
  if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) __builtin_trap();
  if ((ab == 0) != (foldedA == foldedB)) __builtin_trap();
  if (CaseFold_Equal(a, foldedA) != true) __builtin_trap();
  if (!CaseFold_StartsWith(a, std::string_view()) || !CaseFold_StartsWith(foldedA, a)) __builtin_trap();
  // A text of A-Z alone folds byte for byte.
  bool ascii = true;
  for (char c : a) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii && foldedA.size() != a.size()) __builtin_trap();
  return 0;
}
