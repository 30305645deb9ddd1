/*
 * Scores installed-program entries against a target executable and a program name, and picks the
 * entry to match. Each name word found in an entry's display name scores 1, repeats included; an
 * uninstall string, install location or icon path inside the target's folder adds 3 each. An entry
 * with no matching word is never a candidate, however good its paths. ScoreCandidates returns
 * candidates ordered by score, and FindAppAmong returns the best one's id only when its score is
 * above 4, otherwise -1.
 */
#include "workflows/app_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Its folder, cut at the last backslash, is what the three kinds of path evidence are checked
// against.
constexpr const char* kTarget = "C:\\Program Files\\Foo\\foo.exe";

// The default uninstall path lies outside the target's folder and there is no location or icon, so
// such an entry earns word points only.
MatchEntry Entry(int id, const char* name, const char* uninstall = "C:\\Elsewhere\\u.exe",
                 const char* location = nullptr, const char* icon = nullptr) {
  // Values in MatchEntry's field order: name, uninstall, location, icon, then id.
  return {name, uninstall, location, icon, id};
}

// A single-entry list, so the result is that entry's score, or 0 when it is not a candidate.
int ScoreOf(const MatchEntry& entry, const char* target, const char* name) {
  const std::vector<MatchEntry> entries = {entry};
  const std::vector<SearchItem> candidates = ScoreCandidates(entries, target, name);
  return candidates.empty() ? 0 : candidates.front().score;
}

}  // namespace

TEST(AppMatcher, ScoresWordsAndThreeKindsOfPathEvidence) {
  struct Case {
    const char* what;
    MatchEntry entry;
    const char* target;
    const char* name;
    int score;  // 0: not a candidate
  } cases[] = {
      {"two words + uninstall in target folder",
       Entry(1, "Foo Editor 2.1", "C:\\Program Files\\Foo\\uninst.exe"), kTarget, "Foo Editor", 5},
      {"two words only", Entry(1, "Foo Editor 2.1"), kTarget, "Foo Editor", 2},
      {"one word + install location + icon folder",
       Entry(1, "Foo", "C:\\x\\u.exe", "C:\\Program Files\\Foo", "C:\\Program Files\\Foo\\foo.ico"), kTarget,
       "Foo Editor", 7},
      {"folders perfect, no word",
       Entry(1, "Bar", "C:\\Program Files\\Foo\\u.exe", "C:\\Program Files\\Foo",
             "C:\\Program Files\\Foo\\foo.ico"),
       kTarget, "Foo Editor", 0},
      {"substring words", Entry(1, "Notepad Plus"), kTarget, "pad note plus", 3},
      {"repeated words count twice", Entry(1, "Foo"), kTarget, "foo FOO", 2},
      {"case of A-Z ignored", Entry(1, "FOO EDITOR", "c:\\PROGRAM FILES\\foo\\U.EXE"), kTarget, "foo editor",
       5},
      {"blanks around words change nothing", Entry(1, "Foo Editor", "C:\\Program Files\\Foo\\u.exe"), kTarget,
       " \t Foo   Editor \r\n", 5},
      {"icon path without backslash stays whole", Entry(1, "Foo", "x", nullptr, "foo.exe"), kTarget, "Foo",
       4},
      {"target without backslash is its own folder", Entry(1, "Foo", "run foo.exe /x"), "foo.exe", "Foo", 4},
      {"install location outside the target", Entry(1, "Foo", "x", "C:\\Program Files\\Bar"), kTarget, "Foo",
       1},
      // Bytes of 128 and above are letters, in a single-byte code page and in UTF-8 alike.
      {"a single-byte letter stays in its word", Entry(1, "Caf\xE9 Bar"), kTarget, "caf\xE9zzz", 0},
      {"words in a single-byte code page",
       Entry(1,
             "Gr\xf6\xdf"
             "e Bar"),
       kTarget,
       "gr\xf6\xdf"
       "e bar",
       2},
      {"UTF-8 words stay whole",
       Entry(1,
             "Gr\xc3\xb6\xc3\x9f"
             "e Editor"),
       kTarget,
       "gr\xc3\xb6\xc3\x9f"
       "e x",
       1},
      {"a UTF-8 word is not its ASCII pieces", Entry(1, "Gr Editor"), kTarget,
       "gr\xc3\xb6\xc3\x9f"
       "e",
       0},
      {"Cyrillic words", Entry(1, "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe Studio"), kTarget,
       "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe \xd0\xbf", 1},
  };
  // Each case names itself, so a failure shows which rule broke.
  for (const Case& c : cases) EXPECT_EQ(c.score, ScoreOf(c.entry, c.target, c.name)) << c.what;
}

TEST(AppMatcher, FindsOnlyAboveFour) {
  // Four: two words + nothing but a third; exactly at the threshold.
  const std::vector<MatchEntry> four = {Entry(7, "Foo Bar Baz Qux")};
  // Four one-point words score exactly 4, which is not above the threshold; a fifth word reaches 5
  // and is found.
  EXPECT_EQ(-1, FindAppAmong(four, kTarget, "foo bar baz qux"));
  const std::vector<MatchEntry> five = {Entry(7, "Foo Bar Baz Qux Quux")};
  EXPECT_EQ(7, FindAppAmong(five, kTarget, "foo bar baz qux quux"));
  const std::vector<MatchEntry> worked = {Entry(3, "Foo Editor 2.1", "C:\\Program Files\\Foo\\uninst.exe")};
  // Two words plus the uninstall path in the target's folder: 2 + 3 = 5.
  EXPECT_EQ(3, FindAppAmong(worked, kTarget, "Foo Editor"));
  const std::vector<MatchEntry> nameOnly = {Entry(3, "Foo Editor 2.1")};
  EXPECT_EQ(-1, FindAppAmong(nameOnly, kTarget, "Foo Editor"));
}

TEST(AppMatcher, BestScoreWinsAndTiesGoToTheFirstEntry) {
  const std::vector<MatchEntry> entries = {
      Entry(1, "Foo Viewer"),
      Entry(2, "Foo Editor", "C:\\Program Files\\Foo\\a.exe"),                          // 2 + 3
      Entry(3, "Foo Editor Pro", "C:\\Program Files\\Foo\\b.exe"),                      // 2 + 3
      Entry(4, "Foo", "x", "C:\\Program Files\\Foo", "C:\\Program Files\\Foo\\i.ico"),  // 1 + 6
      Entry(5, "Unrelated", "C:\\Program Files\\Foo\\c.exe", "C:\\Program Files\\Foo"),
  };
  // Entry 4's 7 beats the 5s of entries 2 and 3.
  EXPECT_EQ(4, FindAppAmong(entries, kTarget, "Foo Editor"));
  const std::vector<MatchEntry> tied(entries.begin(), entries.begin() + 3);
  // Entries 2 and 3 tie at 5; the earlier one wins.
  EXPECT_EQ(2, FindAppAmong(tied, kTarget, "Foo Editor"));
  const std::vector<SearchItem> order = ScoreCandidates(entries, kTarget, "Foo Editor");
  ASSERT_EQ(4u, order.size()) << "entry 5 holds no word: never a candidate";
  // Highest score first, ties kept in entry order: 7, 5, 5, then entry 1's 1.
  EXPECT_EQ((std::vector<int>{4, 2, 3, 1}), (std::vector<int>{order[0].item->itemId, order[1].item->itemId,
                                                              order[2].item->itemId, order[3].item->itemId}));
}

TEST(AppMatcher, NothingToFind) {
  const std::vector<MatchEntry> none;
  EXPECT_EQ(-1, FindAppAmong(none, kTarget, "Foo"));
  const std::vector<MatchEntry> one = {Entry(1, "Foo", "C:\\Program Files\\Foo\\u.exe",
                                             "C:\\Program Files\\Foo", "C:\\Program Files\\Foo\\f.ico")};
  // Empty, blank-only and null names yield no words, so even an entry with all three path matches
  // is not found.
  for (const char* name : {static_cast<const char*>(""), "   \t ", static_cast<const char*>(nullptr)})
    EXPECT_EQ(-1, FindAppAmong(one, kTarget, name));
  EXPECT_TRUE(MatchWords("  \r\n ").empty());
  // Words are lowercased and split on blanks, with duplicates kept.
  EXPECT_EQ((std::vector<std::string>{"foo", "editor", "foo"}), MatchWords("  Foo\tEDITOR  foo "));
}

TEST(AppMatcher, AbsentTextsAndVeryLongTextsAreSafe) {
  // Null path texts give no path points, leaving 1 for the word, below the threshold.
  const std::vector<MatchEntry> absent = {{"Foo", nullptr, nullptr, nullptr, 9}};
  EXPECT_EQ(-1, FindAppAmong(absent, kTarget, "Foo"));
  // Texts past the working copies' size are judged on their first 4095 bytes.
  const std::string longName = std::string(5000, 'a') + " Foo";
  const std::vector<MatchEntry> longEntry = {Entry(2, longName.c_str())};
  // " Foo" begins past the first 4095 bytes, so the word is never seen.
  EXPECT_EQ(0, ScoreOf(longEntry[0], kTarget, "Foo"));
  const std::string longCommand = "C:\\Program Files\\Foo\\" + std::string(5000, 'u');
  // The target's folder lies within the first 4095 bytes, so 1 + 3 = 4.
  EXPECT_EQ(4, ScoreOf(Entry(2, "Foo", longCommand.c_str()), kTarget, "Foo"));
}
