/*
 * Tests the .reg writer piece by piece: single value lines, whole-file text, UTF-16LE encoding,
 * the checked build that combines them, and the full path of each registry place. Expected text is
 * written as raw strings with plain line feeds and turned into the file's CR LF by Crlf before
 * comparing. The round-trip test reads the built bytes with the separate strict reader in
 * reg_file_reader.h, so writer output that only matches itself is not enough to pass.
 */
#include "backup/reg_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/backup/reg_file_reader.h"

namespace {

// Byte i is i modulo 256, so a hex dump reads 00,01,02,... and each case's expected lines can be
// checked by eye; 65536 bytes repeat the cycle 256 times.
std::string Counting(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i & 0xFF));
  return bytes;
}

// Raw-string expectations are written with "\n"; the file has CR LF.
std::string Crlf(const std::string& text) {
  // Each line feed gets a carriage return before it, and a final CR LF is added because a raw
  // string has no break after its last line; "a\nb" becomes "a\r\nb\r\n".
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out + "\r\n";
}

// A failing RegFile_ValueLines is reported with the value's name, but the test goes on and
// compares whatever text it left.
std::string Lines(const KeyTreeValue& value) {
  std::string lines;
  EXPECT_EQ(RegFileError::None, RegFile_ValueLines(value, &lines)) << value.name;
  return lines;
}

// The single zero byte that ends REG_SZ data; "v" + kZ is the two bytes 'v', '\0'.
const std::string kZ(1, '\0');

// What regedit /e of Wine 8 wrote for the same values (names and lengths), byte for byte: a line is
// broken after the comma that brings it to 77 columns or more, counted in UTF-16 units of the escaped
// name, and continues after two blanks.
TEST(RegFile, HexLinesWrapAsRegeditWrapsThem) {
  // Worked wrap for "b24": the prefix "b24"=hex: is 10 columns and each byte adds 3, so 22 bytes
  // reach 76 and the 23rd (16) reaches 79, breaking there. "@=hex:" is 6 columns and breaks after
  // 24 bytes at 78. The four emoji are 8 units, giving a prefix of 15 that breaks after 21 bytes
  // at 78. A continuation line starts at 2, so it takes 25 bytes. A break only comes when more
  // bytes follow.
  const struct {
    std::string name;
    std::uint32_t type;
    std::size_t size;
    const char* expected;
  } cases[] = {
      {"", 3, 40, R"(@=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\
  18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27)"},
      {"b0", 3, 0, R"("b0"=hex:)"},
      {"b24", 3, 24, R"("b24"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17)"},
      {"b50", 3, 50, R"("b50"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,\
  30,31)"},
      {std::string(70, 'n'), 3, 40,
       R"("nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"=hex:00,\
  01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,\
  1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27)"},
      {std::string(76, 'n'), 3, 40,
       R"("nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"=hex:00,\
  01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,\
  1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27)"},
      {"eα日😀", 3, 40, R"("eα日😀"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\
  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27)"},
      {"q\"x\\y", 3, 40, R"("q\"x\\y"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\
  15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27)"},
      {"t20", 0x20, 40, R"("t20"=hex(20):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\
  15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27)"},
      {"none", 0, 0, R"("none"=hex(0):)"},
      // Four characters of two UTF-16 units each: columns are units, not characters.
      {"😀😀😀😀", 3, 30, R"("😀😀😀😀"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\
  15,16,17,18,19,1a,1b,1c,1d)"},
  };
  // Each case's data is Counting(size), and the name is streamed so a failure shows which case
  // broke.
  for (const auto& c : cases)
    EXPECT_EQ(Crlf(c.expected), Lines({c.name, c.type, Counting(c.size)})) << c.name;
}

TEST(RegFile, EachValueTakesThePlainFormOnlyWhenItCarriesTheDataExactly) {
  // The quoted form appears only for type 1 data ending in exactly one zero, with no CR, LF, inner
  // zero or control character other than tab. dword: appears only for type 4 of exactly four
  // bytes. Everything else is hex(type), with the type in lower-case hex without leading zeros (11
  // gives b), except type 3, which is plain hex:. Text types are re-encoded as UTF-16LE: "%A%" +
  // kZ gives 25,00,41,00,25,00,00,00, and the emoji gives its surrogate pair 3d,d8,00,de.
  const struct {
    const char* what;
    KeyTreeValue value;
    const char* expected;
  } cases[] = {
      {"default value", {"", 1, "v" + kZ}, R"(@="v")"},
      {"quotes and backslashes", {"a\"b\\c", 1, "x\"y\\z\\" + kZ}, R"("a\"b\\c"="x\"y\\z\\")"},
      {"empty string", {"e", 1, kZ}, R"("e"="")"},
      {"tab stays in quotes", {"t", 1, "a\tb" + kZ}, "\"t\"=\"a\tb\""},
      {"Greek and Japanese", {"όνομα", 1, "αβγ 日本" + kZ}, R"("όνομα"="αβγ 日本")"},
      {"emoji name", {"😀", 1, "x" + kZ}, R"("😀"="x")"},
      {"no terminator", {"s", 1, "ab"}, R"("s"=hex(1):61,00,62,00)"},
      {"no data at all", {"s", 1, ""}, R"("s"=hex(1):)"},
      {"line feed", {"s", 1, "a\nb" + kZ}, R"("s"=hex(1):61,00,0a,00,62,00,00,00)"},
      {"carriage return", {"s", 1, "a\rb" + kZ}, R"("s"=hex(1):61,00,0d,00,62,00,00,00)"},
      {"other control character", {"s", 1, "a\x01" + kZ}, R"("s"=hex(1):61,00,01,00,00,00)"},
      {"inner zero", {"s", 1, "a" + kZ + "b" + kZ}, R"("s"=hex(1):61,00,00,00,62,00,00,00)"},
      {"two terminators", {"s", 1, "a" + kZ + kZ}, R"("s"=hex(1):61,00,00,00,00,00)"},
      {"dword", {"d", 4, std::string("\xcd\xab\x00\x00", 4)}, R"("d"=dword:0000abcd)"},
      {"dword high bit", {"d", 4, "\xff\xff\xff\xff"}, R"("d"=dword:ffffffff)"},
      {"dword of 3 bytes", {"d", 4, "\x01\x02\x03"}, R"("d"=hex(4):01,02,03)"},
      {"dword of 5 bytes", {"d", 4, "\x01\x02\x03\x04\x05"}, R"("d"=hex(4):01,02,03,04,05)"},
      {"empty dword", {"d", 4, ""}, R"("d"=hex(4):)"},
      {"big-endian dword", {"d", 5, "\x01\x02\x03\x04"}, R"("d"=hex(5):01,02,03,04)"},
      {"qword", {"q", 11, "\x01\x02\x03\x04\x05\x06\x07\x08"}, R"("q"=hex(b):01,02,03,04,05,06,07,08)"},
      {"none", {"n", 0, ""}, R"("n"=hex(0):)"},
      {"none with data", {"n", 0, "\xff"}, R"("n"=hex(0):ff)"},
      {"expandable", {"x", 2, "%A%" + kZ}, R"("x"=hex(2):25,00,41,00,25,00,00,00)"},
      {"expandable emoji", {"x", 2, "😀" + kZ}, R"("x"=hex(2):3d,d8,00,de,00,00)"},
      {"multi-string", {"m", 7, "a" + kZ + "日" + kZ + kZ}, R"("m"=hex(7):61,00,00,00,e5,65,00,00,00,00)"},
      {"binary", {"b", 3, std::string("\x00\x7f\x80\xff", 4)}, R"("b"=hex:00,7f,80,ff)"},
      {"link", {"l", 6, std::string("\x41\x00", 2)}, R"("l"=hex(6):41,00)"},
      {"type 0x20", {"t", 0x20, "\x01"}, R"("t"=hex(20):01)"},
      {"highest type", {"t", 0xffffffff, "\x01"}, R"("t"=hex(ffffffff):01)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Crlf(c.expected), Lines(c.value)) << c.what;
}

// Sections come out in pre-order: a key, then all of its subkeys depth first, then its next
// sibling. Each section, even a key with no values such as Ελληνικά or Empty, is followed by a
// blank line. The comment line and its blank line come after the signature.
TEST(RegFile, WholeFileIsSignatureCommentAndEveryKeyBeforeItsSubkeys) {
  KeyTree tree;
  tree.name = "Foo";
  tree.values = {{"DisplayName", 1, "Foo" + kZ}};
  KeyTree child;
  child.name = "Ελληνικά";
  KeyTree grandchild;
  grandchild.name = "日本";
  grandchild.values = {{"", 4, std::string("\x01\x00\x00\x00", 4)}};
  child.subkeys = {grandchild};
  KeyTree empty;
  empty.name = "Empty";
  tree.subkeys = {child, empty};
  std::string text;
  ASSERT_EQ(RegFileError::None, RegFile_Text({{"HKEY_CURRENT_USER\\Software\\U", tree}}, "merges", &text));
  EXPECT_EQ(Crlf(R"(Windows Registry Editor Version 5.00

; merges

[HKEY_CURRENT_USER\Software\U\Foo]
"DisplayName"="Foo"

[HKEY_CURRENT_USER\Software\U\Foo\Ελληνικά]

[HKEY_CURRENT_USER\Software\U\Foo\Ελληνικά\日本]
@=dword:00000001

[HKEY_CURRENT_USER\Software\U\Foo\Empty]
)"),
            text);

  // With no keys and an empty comment, the comment line is dropped and only the signature and one
  // blank line remain.
  std::string none;
  ASSERT_EQ(RegFileError::None, RegFile_Text({}, "", &none));
  EXPECT_EQ("Windows Registry Editor Version 5.00\r\n\r\n", none) << "no comment, no keys";
}

// FF FE, then one little-endian unit for each of A, CR, LF and α (b1,03), then U+1F600 as the pair
// D83D DE00. Six units plus the mark make 14 bytes.
TEST(RegFile, FileIsUtf16LittleEndianWithItsByteOrderMark) {
  std::string bytes;
  ASSERT_TRUE(RegFile_Encode("A\r\nα😀", &bytes));
  EXPECT_EQ(std::string("\xff\xfe"
                        "A\0\r\0\n\0\xb1\x03\x3d\xd8\x00\xde",
                        14),
            bytes);
  // A lone 0xFF is not UTF-8, so encoding refuses it.
  EXPECT_FALSE(RegFile_Encode("\xff", &bytes));
}

TEST(RegFile, RefusesWhatNoRegeditLineCanCarry) {
  // The output starts as "untouched" so that every refused build can be checked to have left it
  // alone.
  const auto build = [](const std::string& parent, const KeyTree& tree) {
    std::string bytes = "untouched";
    const RegFileError error = RegFile_Build({{parent, tree}}, "c", &bytes);
    if (error != RegFileError::None) EXPECT_EQ("untouched", bytes);
    return error;
  };
  // A valid key K under a bare root builds, so each failure below comes from the one field its
  // case spoils.
  KeyTree key;
  key.name = "K";
  EXPECT_EQ(RegFileError::None, build("HKEY_CURRENT_USER", key));
  const struct {
    const char* what;
    std::string parent, keyName, valueName, data;
    RegFileError expected;
  } cases[] = {
      {"value name with a line feed", "HKEY_CURRENT_USER", "K", "a\nb", "x", RegFileError::BadValueName},
      {"value name with a carriage return", "HKEY_CURRENT_USER", "K", "a\rb", "x",
       RegFileError::BadValueName},
      {"value name with a zero", "HKEY_CURRENT_USER", "K", std::string("a\0b", 3), "x",
       RegFileError::BadValueName},
      {"empty key name", "HKEY_CURRENT_USER", "", "v", "x", RegFileError::BadKeyName},
      {"key name with a backslash", "HKEY_CURRENT_USER", "a\\b", "v", "x", RegFileError::BadKeyName},
      {"key name with a line break", "HKEY_CURRENT_USER", "a\nb", "v", "x", RegFileError::BadKeyName},
      {"empty parent", "", "K", "v", "x", RegFileError::BadKeyName},
      {"parent ending in a backslash", "HKEY_CURRENT_USER\\", "K", "v", "x", RegFileError::BadKeyName},
      {"parent with a line break", "HKEY_CURRENT_USER\n", "K", "v", "x", RegFileError::BadKeyName},
      {"key name no UTF-8", "HKEY_CURRENT_USER", "\xe9", "v", "x", RegFileError::NotUtf8},
      {"value name no UTF-8", "HKEY_CURRENT_USER", "K", "\xc0\xaf", "x", RegFileError::NotUtf8},
      {"string no UTF-8", "HKEY_CURRENT_USER", "K", "v", "\xed\xa0\x80", RegFileError::NotUtf8},
      {"parent no UTF-8", "HKEY_CURRENT_USER\\\xf5", "K", "v", "x", RegFileError::NotUtf8},
  };
  // Each case is one key holding one REG_SZ value; name, parent and data come from the case.
  for (const auto& c : cases) {
    KeyTree tree;
    tree.name = c.keyName;
    tree.values = {{c.valueName, 1, c.data + kZ}};
    EXPECT_EQ(c.expected, build(c.parent, tree)) << c.what;
  }
  // Wraps a leaf in kMaxKeyTreeDepth parents, one level more than the limit, so the build must
  // answer TooDeep rather than recurse on.
  KeyTree deep;
  deep.name = "d";
  for (int i = 0; i < kMaxKeyTreeDepth; ++i) {
    KeyTree parent;
    parent.name = "d";
    parent.subkeys.push_back(std::move(deep));
    deep = std::move(parent);
  }
  EXPECT_EQ(RegFileError::TooDeep, build("HKEY_CURRENT_USER", deep));
}

// The values cover the default value, a 70000-character string and 65536 binary bytes that run
// over many continuation lines, escaped quotes and backslashes, a string with CR LF that must fall
// back to hex(1), a qword, a multi-string and an unknown type. RegRead turns hex text types back
// into UTF-8, so the flattened tree is compared with what was read as it stands.
TEST(RegFile, EveryValueReadsBackAsItWasWritten) {
  KeyTree tree;
  tree.name = "Entry 😀";
  tree.values = {{"", 1, "default" + kZ},     {"long", 1, std::string(70000, 'x') + kZ},
                 {"q\"\\", 1, "\"\\" + kZ},   {"nl", 1, "a\r\nb" + kZ},
                 {"bin", 3, Counting(65536)}, {"none", 0, ""},
                 {"qword", 11, Counting(8)},  {"multi", 7, "α" + kZ + kZ},
                 {"t20", 0x20, Counting(100)}};
  KeyTree sub;
  sub.name = "サブ";
  sub.values = {{"dword", 4, Counting(4)}};
  tree.subkeys = {sub};
  std::string bytes;
  const std::string parent = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\X";
  ASSERT_EQ(RegFileError::None, RegFile_Build({{parent, tree}}, kRegFileEntryComment, &bytes));
  std::vector<RegReadKey> read, expected;
  ASSERT_TRUE(RegRead(bytes, &read));
  RegReadFlatten(parent, tree, &expected);
  EXPECT_EQ(expected, read);
}

// For Machine32OnWow, WOW6432Node goes in right after a first component equal to SOFTWARE in any
// case, keeping its spelling. It is not added when the path already carries it, in any case, and
// other first components such as SYSTEM or SOFTWAREX are untouched. An empty path gives the root
// alone.
TEST(RegFile, FullPathPutsTheMachines32BitViewBelowWow6432Node) {
  const struct {
    RegFilePlace place;
    const char* path;
    const char* expected;
  } cases[] = {
      {RegFilePlace::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
       "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
      {RegFilePlace::Machine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
       "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
      {RegFilePlace::Machine32OnWow, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
       "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
      {RegFilePlace::Machine32OnWow, "Software\\Aurora", "HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\Aurora"},
      {RegFilePlace::Machine32OnWow, "software", "HKEY_LOCAL_MACHINE\\software\\WOW6432Node"},
      {RegFilePlace::Machine32OnWow, "SOFTWARE\\wow6432node\\Aurora",
       "HKEY_LOCAL_MACHINE\\SOFTWARE\\wow6432node\\Aurora"},
      {RegFilePlace::Machine32OnWow, "SYSTEM\\CurrentControlSet\\Services\\Aurora",
       "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Aurora"},
      {RegFilePlace::Machine32OnWow, "SOFTWAREX\\Aurora", "HKEY_LOCAL_MACHINE\\SOFTWAREX\\Aurora"},
      {RegFilePlace::Machine32OnWow, "", "HKEY_LOCAL_MACHINE"},
      {RegFilePlace::CurrentUser, "", "HKEY_CURRENT_USER"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, RegFile_FullPath(c.place, c.path)) << c.path;
}

}  // namespace
