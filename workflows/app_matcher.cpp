/*
 * Scores uninstall entries against a shortcut's target path and program name, comparing
 * case-folded working copies of every text. MatchWords splits the name into words. ScoreCandidates
 * keeps the entries whose display name contains any of those words, adds path evidence and sorts
 * best first. FindAppAmong takes the front candidate only when its score clears the threshold.
 * Candidates point into the caller's entries, which must outlive them.
 */
#include "workflows/app_matcher.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "catalogue/case_fold.h"
#include "catalogue/text_rules.h"

namespace {

// A case-folded working copy of at most kMatchTextSize - 1 bytes, cut between characters; an absent
// text gives "".
std::string LowerCopy(const char* text) {
  if (!text) return {};
  const std::string_view whole(text, strnlen(text, kMatchTextSize));
  return CaseFold_Utf8(whole.substr(0, STR_CutLength(whole, kMatchTextSize - 1)));
}

// The text before its last backslash; a text without one stays whole.
std::string FolderOf(std::string text) {
  // "c:\app\bin\app.exe" gives "c:\app\bin".
  const std::size_t slash = text.rfind('\\');
  if (slash != std::string::npos) text.erase(slash);
  return text;
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

}  // namespace

std::vector<std::string> MatchWords(const char* programName) {
  std::vector<std::string> words;
  const std::string name = LowerCopy(programName);
  std::size_t at = 0;
  while (at < name.size()) {
    while (at < name.size() && IsBlankByte(name[at])) ++at;
    const std::size_t begin = at;
    while (at < name.size() && !IsBlankByte(name[at])) ++at;
    if (at > begin) words.push_back(name.substr(begin, at - begin));
  }
  return words;
}

std::vector<SearchItem> ScoreCandidates(const std::vector<MatchEntry>& entries, const char* targetPath,
                                        const char* programName) {
  const std::vector<std::string> words = MatchWords(programName);
  std::vector<SearchItem> candidates;
  for (const MatchEntry& entry : entries) {
    const std::string displayName = LowerCopy(entry.displayName);
    std::int32_t count = 0;
    // This is a substring test: "note" counts in "notepad++", and a word given twice counts twice.
    for (const std::string& word : words) count += Contains(displayName, word) ? 1 : 0;
    // Entries that match no word get no path evidence at all.
    if (count > 0) candidates.push_back({&entry, count});
  }

  const std::string target = LowerCopy(targetPath);
  for (SearchItem& candidate : candidates) {
    if (candidate.item->installLocation && Contains(target, LowerCopy(candidate.item->installLocation)))
      candidate.score += kMatchEvidence;
    if (candidate.item->iconPath && Contains(target, FolderOf(LowerCopy(candidate.item->iconPath))))
      candidate.score += kMatchEvidence;
  }
  const std::string targetFolder = FolderOf(target);
  for (SearchItem& candidate : candidates) {
    if (Contains(LowerCopy(candidate.item->uninstallString), targetFolder)) candidate.score += kMatchEvidence;
  }

  // Stable, so that of equally scored candidates the first in item id order comes first.
  std::stable_sort(candidates.begin(), candidates.end());
  return candidates;
}

int FindAppAmong(const std::vector<MatchEntry>& entries, const char* targetPath, const char* programName) {
  const std::vector<SearchItem> candidates = ScoreCandidates(entries, targetPath, programName);
  // Evidence is worth 3 and the threshold is 4. One word plus one piece of path evidence (4) is no
  // match; two words plus one (5), or one word plus two (7), is.
  if (candidates.empty() || candidates.front().score <= kMatchThreshold) return -1;
  return candidates.front().item->itemId;
}
