/*
 * Table-driven check of SearchMatch_NameContains: each case pairs a name and a search text with
 * the expected answer, covering case folding across scripts, a trailing blank that must itself be
 * matched, an empty text that matches any name and a null name that matches nothing.
 */
#include "taskpane/search_match.h"

#include <gtest/gtest.h>

TEST(SearchMatch, TextAnywhereInTheNameRegardlessOfCaseBlanksIncluded) {
  struct Case {
    const char* name;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"Omega SUITE Tools", "suite", true},
      {"gamma suite", "suite", true},
      {"gamma suite", "suite ", false},  // a trailing blank must be followed by one
      {"Omega SUITE Tools", "suite ", true},
      {"Delta Suitcase", "suit case", false},
      {"Delta Suitcase", "", true},
      {"ÄPFEL", "äpfel", true},  // case folds in every script
      {"Sprite", "SPRITE", true},
      {"\xD0\x90\xD0\xB2\xD1\x80\xD0\xBE\xD1\x80\xD0\xB0 Sketch", "\xD0\x90\xD0\x92\xD0\xA0",
       true},  // Аврора / АВР
      {nullptr, "x", false},
  };
  for (const Case& c : cases) {
    // A null name prints as "(none)" so the failure message does not stream a null pointer.
    EXPECT_EQ(c.match, SearchMatch_NameContains(c.name, c.text))
        << (c.name ? c.name : "(none)") << " / " << c.text;
  }
}
