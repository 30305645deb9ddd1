// The application matcher: which uninstall entry a shortcut belongs to, judged on text alone. The
// program name (from the shortcut's file name) decides which entries are candidates: one point for
// each of its words found in the display name. Path evidence then adds 3 points each: the entry's
// install location inside the target path, its icon's folder inside the target path, the target's
// folder inside its uninstall command. A best score above 4 is a match.
//
// No Windows here: drag_and_uninstall_win.cpp hands the uninstall list's items over as MatchEntry
// views, in the order of their item ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the matcher reads of one uninstall list item. Texts may be null (absent).
struct MatchEntry {
  const char* displayName;
  const char* uninstallString;
  const char* installLocation;
  const char* iconPath;  // the icon's file, without an icon index
  int itemId;
};

struct SearchItem {
  const MatchEntry* item;
  std::int32_t score;
  // Higher scores first.
  bool operator<(const SearchItem& other) const { return score > other.score; }
};

// Working copies of the texts compared are cut to this many bytes, terminator included.
constexpr std::size_t kMatchTextSize = 4096;
constexpr std::int32_t kMatchEvidence = 3;
constexpr std::int32_t kMatchThreshold = 4;  // a best score of this or less finds nothing

// The words of a program name, lower-cased (A-Z only); blanks separate them.
std::vector<std::string> MatchWords(const char* programName);

// Every entry whose display name holds at least one word, scored, best first (equal scores keep the
// entries' order).
std::vector<SearchItem> ScoreCandidates(const std::vector<MatchEntry>& entries, const char* targetPath,
                                        const char* programName);

// The item id of the best candidate, or -1 when there is none or its score is 4 or less. Among equal
// best scores the first entry wins.
int FindAppAmong(const std::vector<MatchEntry>& entries, const char* targetPath, const char* programName);
