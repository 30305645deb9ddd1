// Feeds arbitrary bytes to the application matcher. The input is cut at NUL bytes into the target
// path, the program name, then four texts per entry (display name, uninstall command, install
// location, icon path; an empty text stands for an absent one).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "workflows/app_matcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      fields.emplace_back();
    else
      fields.back().push_back(static_cast<char>(data[i]));
  }
  while (fields.size() < 2) fields.emplace_back();
  auto text = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
  std::vector<MatchEntry> entries;
  for (std::size_t i = 2; i + 3 < fields.size(); i += 4) {
    entries.push_back({fields[i].c_str(), text(fields[i + 1]), text(fields[i + 2]), text(fields[i + 3]),
                       static_cast<int>(entries.size())});
  }
  const std::vector<SearchItem> order = ScoreCandidates(entries, fields[0].c_str(), fields[1].c_str());
  for (std::size_t i = 1; i < order.size(); ++i)
    if (order[i - 1].score < order[i].score) __builtin_trap();
  const int found = FindAppAmong(entries, fields[0].c_str(), fields[1].c_str());
  if (found != -1 && (order.empty() || order.front().item->itemId != found || order.front().score <= 4))
    __builtin_trap();
  return 0;
}
