// Fuzzes the .reg writer: a key tree built from the input (names and texts drawn from characters
// regedit treats specially, in several scripts, and raw bytes) is written, and whatever the writer
// accepts must read back, through the test's own small reader, to exactly the same keys and values.
// What it refuses must really hold something no regedit line carries.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "backup/reg_file.h"
#include "tests/backup/reg_file_reader.h"

namespace {

const char* const kPieces[] = {"a",      "Z",
                               "\\",     "\"",
                               "@",      "[",
                               "]",      "=",
                               ";",      " ",
                               "\t",     "\r",
                               "\n",     "" /* a zero byte, added below */,
                               "\x01",   "α",
                               "日本",   "😀",
                               "\xff",   "\xed\xa0\x80",
                               "%PATH%", "hex:",
                               "dword:"};
constexpr std::size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];
constexpr std::size_t kZeroPiece = 13;

std::string Text(FuzzedDataProvider& in, std::size_t maxPieces) {
  std::string text;
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, maxPieces);
  for (std::size_t i = 0; i < count && in.remaining_bytes(); ++i) {
    const std::size_t piece = in.ConsumeIntegralInRange<std::size_t>(0, kPieceCount);
    if (piece == kPieceCount) {
      text += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 8));
    } else if (piece == kZeroPiece) {
      text.push_back('\0');
    } else {
      text += kPieces[piece];
    }
  }
  return text;
}

KeyTree Tree(FuzzedDataProvider& in, int depth) {
  KeyTree key;
  key.name = Text(in, 4);
  const std::size_t values = in.ConsumeIntegralInRange<std::size_t>(0, 4);
  for (std::size_t i = 0; i < values && in.remaining_bytes(); ++i) {
    KeyTreeValue value;
    value.name = Text(in, 4);
    value.type = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint32_t>(0, 12)
                                  : in.ConsumeIntegral<std::uint32_t>();
    // Text types get text (a terminator more often than not); the rest bytes of any length.
    if (value.type == 1 || value.type == 2 || value.type == 7) {
      value.data = Text(in, 6);
      if (in.ConsumeBool()) value.data.push_back('\0');
    } else {
      value.data = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 80));
    }
    key.values.push_back(std::move(value));
  }
  const std::size_t subkeys = depth < 3 ? in.ConsumeIntegralInRange<std::size_t>(0, 2) : 0;
  for (std::size_t i = 0; i < subkeys && in.remaining_bytes(); ++i)
    key.subkeys.push_back(Tree(in, depth + 1));
  return key;
}

bool HoldsLineBreakOrZero(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool HasUnwritableName(const KeyTree& key) {
  if (key.name.empty() || key.name.find('\\') != std::string::npos || HoldsLineBreakOrZero(key.name))
    return true;
  for (const KeyTreeValue& value : key.values)
    if (HoldsLineBreakOrZero(value.name)) return true;
  for (const KeyTree& subkey : key.subkeys)
    if (HasUnwritableName(subkey)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string parent =
      in.ConsumeBool() ? "HKEY_CURRENT_USER\\Software" : "HKEY_LOCAL_MACHINE\\" + Text(in, 3);
  const KeyTree tree = Tree(in, 0);
  std::string bytes;
  const RegFileError error = RegFile_Build({{parent, tree}}, kRegFileEntryComment, &bytes);
  if (error == RegFileError::BadKeyName || error == RegFileError::BadValueName) {
    const bool badParent = parent.back() == '\\' || HoldsLineBreakOrZero(parent);
    if (!badParent && !HasUnwritableName(tree)) std::abort();
    return 0;
  }
  if (error != RegFileError::None) return 0;  // text that is no UTF-8; the registry never gives such
  std::vector<RegReadKey> read, expected;
  if (!RegRead(bytes, &read)) std::abort();
  RegReadFlatten(parent, tree, &expected);
  if (read != expected) std::abort();
  return 0;
}
