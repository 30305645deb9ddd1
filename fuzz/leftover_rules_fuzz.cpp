// Fuzzes the leftover rules with entries read from arbitrary bytes: the program's texts, another
// program's, and shortcut, App Paths and Run values, as registry values and links can hold anything;
// %A% in any of them expands to the 13th line, and the 14th line's first byte sets whether the program
// is still installed and whether a Start menu folder holds something unread.
// Whatever is offered must be a whole, normal path that no rule forbids: never a drive root, never in
// the Windows folder, never holding a guarded folder, never inside or holding the other program's
// folder (however it was spelt), never inside another offered item; and nothing of a data folder, of
// weak evidence or of a program still installed starts checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "workflows/leftover_rules.h"

namespace {

std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::vector<std::string> fields(count);
  std::size_t field = 0;
  for (std::size_t i = 0; i < size && field < count; ++i) {
    if (data[i] == '\n') {
      ++field;
      continue;
    }
    fields[field] += static_cast<char>(data[i]);
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> f = Fields(data, size, 14);
  const unsigned flags = f[13].empty() ? 0u : static_cast<unsigned char>(f[13][0]);
  LeftoverFacts facts;
  facts.places.windows = {"C:\\windows"};
  facts.places.guarded = {"C:\\Program Files", "C:\\users\\me"};
  facts.places.dataRoots = {"C:\\users\\me\\AppData"};
  facts.places.startMenus = {"C:\\users\\me\\Start Menu"};
  facts.roots = {kSourceMachine, kSourceUser};
  facts.program = {f[0], kSourceMachine, f[1], f[2], f[3], f[4], f[5]};
  facts.others = {{"Other", kSourceMachine, "Other", "", f[6], "", ""}};
  facts.startMenuFiles = {{f[7], f[8]}};
  if (flags & 2) facts.startMenuFiles.push_back({Leftover_Parent(Leftover_NormalPath(f[7])), "", false});
  facts.stillInstalled = (flags & 1) != 0;
  const std::string value = f[12];
  facts.system.expand = [value](const std::string& text) {
    std::string out = text;
    for (std::size_t at = out.find("%A%"); at != std::string::npos && out.size() < 4096;
         at = out.find("%A%", at + value.size()))
      out.replace(at, 3, value);
    return out;
  };
  facts.desktopFiles = {{f[9], f[8]}};
  facts.appPaths = {{kSourceMachine, f[10], f[11]}};
  facts.runValues = {{kSourceUser, f[10], f[1], f[11]}};
  facts.entryKeyExists = !f[0].empty();
  facts.folderExists = [](const std::string&) { return true; };
  facts.fileExists = [](const std::string& path) { return path.size() % 3 == 0; };
  facts.keyExists = [](int, const std::string&) { return true; };

  const std::string other = Place_Readable(f[6], facts.system.expand);
  const std::vector<LeftoverItem> items = Leftover_Decide(facts);
  for (const LeftoverItem& item : items) {
    if (item.checked && (facts.stillInstalled || item.why.rfind("folder of the", 0) == 0)) std::abort();
    for (const LeftoverItem& outer : items)
      if (&outer != &item && Leftover_IsRegistry(outer) == Leftover_IsRegistry(item) &&
          outer.root == item.root && (!Leftover_IsRegistry(item) || outer.kind == LeftoverKind::kKey) &&
          Leftover_IsInside(item.path, outer.path))
        std::abort();
    if (Leftover_IsRegistry(item)) {
      if (item.path.empty()) std::abort();
      // A key that only bears the program's name never starts checked.
      if (item.why.rfind("settings key", 0) == 0 && item.path.find('\\', 9) == std::string::npos &&
          item.checked)
        std::abort();
      continue;
    }
    if (Leftover_NormalPath(item.path) != item.path || Leftover_IsDriveRoot(item.path)) std::abort();
    if (Leftover_IsInside(item.path, "C:\\windows") || Leftover_IsInside("C:\\Program Files", item.path) ||
        Leftover_IsInside("C:\\users\\me", item.path))
      std::abort();
    if (!other.empty() && (Leftover_IsInside(item.path, other) || Leftover_IsInside(other, item.path)))
      std::abort();
    if (item.why == kLeftoverDataWhy && item.checked) std::abort();
  }
  return 0;
}
