// Feeds arbitrary registry texts and paths to the 64-bit view's rewriting. A reference rewrite keeps
// every byte outside the names it swaps, and names of one length for another, so the text keeps its
// length and its percent signs; a path is either kept or gains exactly the "Sysnative" folder, and only
// a path below the Windows folder is changed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/native_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string references = ReferencesFor64BitView(text);
  if (references.size() != text.size()) __builtin_trap();
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((text[i] == '%') != (references[i] == '%')) __builtin_trap();
  if (ReferencesFor64BitView(references) != references) __builtin_trap();

  const std::size_t cut = text.find('\n');
  const std::string windows = cut == std::string::npos ? "C:\\Windows" : text.substr(0, cut);
  const std::string path = cut == std::string::npos ? text : text.substr(cut + 1);
  const std::string native = SysnativePath(path, windows);
  if (native != path && native.size() != path.size() + 1) __builtin_trap();
  if (native != path && native.find("\\Sysnative") == std::string::npos) __builtin_trap();
  if (native != path && !LiesInWindowsDirectory(path, windows)) __builtin_trap();
  return 0;
}
