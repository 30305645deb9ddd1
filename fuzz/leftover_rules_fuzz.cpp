// Fuzzes the leftover rules with entries read from arbitrary bytes: the program's texts, another
// program's, and shortcut, App Paths and Run values, as registry values and links can hold anything.
// Whatever is offered must be a whole, normal path that no rule forbids: never a drive root, never in
// the Windows folder, never holding a guarded folder, never inside or holding the other program's
// folder; and nothing of a data folder starts checked.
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
  const std::vector<std::string> f = Fields(data, size, 12);
  LeftoverFacts facts;
  facts.places.windows = {"C:\\windows"};
  facts.places.guarded = {"C:\\Program Files", "C:\\users\\me"};
  facts.places.dataRoots = {"C:\\users\\me\\AppData"};
  facts.places.startMenus = {"C:\\users\\me\\Start Menu"};
  facts.roots = {kLeftoverHKLM, kLeftoverHKCU};
  facts.program = {f[0], kLeftoverHKLM, f[1], f[2], f[3], f[4], f[5]};
  facts.others = {{"Other", kLeftoverHKLM, "Other", "", f[6], "", ""}};
  facts.startMenuFiles = {{f[7], f[8]}};
  facts.desktopFiles = {{f[9], f[8]}};
  facts.appPaths = {{kLeftoverHKLM, f[10], f[11]}};
  facts.runValues = {{kLeftoverHKCU, f[10], f[1], f[11]}};
  facts.entryKeyExists = !f[0].empty();
  facts.folderExists = [](const std::string&) { return true; };
  facts.fileExists = [](const std::string& path) { return path.size() % 3 == 0; };
  facts.keyExists = [](int, const std::string&) { return true; };

  const std::string other = Leftover_NormalPath(f[6]);
  for (const LeftoverItem& item : Leftover_Decide(facts)) {
    if (Leftover_IsRegistry(item)) {
      if (item.path.empty()) std::abort();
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
