#include "taskpane/search_match.h"

#include <gtest/gtest.h>

TEST(SearchMatch, LoweredTextAnywhereInTheNameBlanksIncluded) {
  struct Case {
    const char* name;
    const char* text;  // as the page passes it: lower-cased
    bool match;
  };
  const Case cases[] = {
      {"Omega SUITE Tools", "suite", true},
      {"gamma suite", "suite", true},
      {"gamma suite", "suite ", false},  // a trailing blank must be followed by one
      {"Omega SUITE Tools", "suite ", true},
      {"Delta Suitcase", "suit case", false},
      {"Delta Suitcase", "", true},
      {"ÄPFEL", "äpfel", false},    // only A-Z fold
      {"Sprite", "SPRITE", false},  // the text is taken as given
      {nullptr, "x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.match, SearchMatch_NameContains(c.name, c.text))
        << (c.name ? c.name : "(none)") << " / " << c.text;
  }
}
