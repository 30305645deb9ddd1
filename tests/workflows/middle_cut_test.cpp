/*
 * Tests MiddleCut, which shortens text to a given width by putting "..." in place of a middle
 * part, measuring width through the counting function passed to it. The first test checks exact
 * results from a table. The second tries every width on a path of two-byte letters and checks that
 * the kept start and end are copied bytes of the text. It also checks that the kept end never
 * begins inside a letter.
 */
#include "workflows/middle_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One unit per byte, a UTF-8 sequence counting as one character.
int Characters(const std::string& text) {
  int count = 0;
  // A byte whose top two bits are 10 continues a sequence, so only lead bytes are counted: "Фо" is
  // four bytes and counts 2.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

TEST(MiddleCutTest, CutsInTheMiddleAndKeepsTheEnd) {
  const struct {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {
      {"C:\\Program Files\\Granary", 24, "C:\\Program Files\\Granary"},  // fits exactly
      {"C:\\Program Files\\Granary\\Data\\recipes.db", 24, "C:\\Program...\\recipes.db"},
      {"C:\\Program Files\\Granary\\Data\\recipes.db", 14, "...\\recipes.db"},
      {"C:\\Program Files\\Granary\\Data\\recipes.db", 10, "...ipes.db"},  // the last part cut at its start
      {"HKCU\\Software\\Granary\\Granary Recipe Box", 30, "HKCU\\Sof...\\Granary Recipe Box"},
      {"no backslash in this long text", 12, "...long text"},
      {"\\only a leading backslash here", 12, "...lash here"},
      {"anything", 3, "..."},
      {"anything", 1, "..."},
  };
  for (const auto& c : cases) {
    const std::string cut = MiddleCut(c.text, c.width, Characters);
    EXPECT_EQ(c.expected, cut) << c.text << " in " << c.width;
    // Widths 1 and 2 still give "...", three wide, so the bound is checked only from 3 up.
    if (Characters(c.text) > c.width && c.width >= 3) EXPECT_LE(Characters(cut), c.width) << c.text;
  }
}

TEST(MiddleCutTest, NeverCutsInsideAUtf8Sequence) {
  // "Фото" is two bytes a letter: every cut point lands between letters.
  const std::string text = "C:\\Фото Studio\\Фотоархив\\альбом.db";
  // Starts at 3, the narrowest width where the bound below can hold.
  for (int width = 3; width <= Characters(text); ++width) {
    const std::string cut = MiddleCut(text, width, Characters);
    EXPECT_LE(Characters(cut), width);
    const std::size_t dots = cut.find("...");
    if (dots == std::string::npos) continue;
    // Everything before the dots must be the text's own first bytes.
    EXPECT_EQ(text.substr(0, dots), cut.substr(0, dots)) << width;
    const std::string end = cut.substr(dots + 3);
    EXPECT_EQ(end, text.substr(text.size() - end.size())) << width;
    // A kept end starting with a continuation byte would mean a letter was split.
    if (!end.empty()) EXPECT_NE(0x80, static_cast<unsigned char>(end[0]) & 0xC0) << width;
  }
}

}  // namespace
