/*
 * Checks a backup file codec and the helpers that name and place backup files. Fixed golden files
 * must encode and decode byte for byte. Corrupted headers, cut-off files, altered length fields,
 * overlong names and deep nesting must each produce a specific BackupError. Further tests cover
 * the text-encoding mark, text detection and conversion, and choosing free backup file names.
 * Small local builders (Decode, Contents, Leaf) make expected trees, while raw bytes come from the
 * backup_bytes helpers.
 */
#include "backup/backup_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "tests/backup/backup_bytes.h"

// gtest calls this to print a BackupError in failure messages. The table is indexed by the enum's
// integer value, so its order must follow the enum's declaration.
void PrintTo(BackupError error, std::ostream* os) {
  static const char* const names[] = {"None",       "Truncated",    "BadMagic", "BadVersion",
                                      "BadKeyName", "BadValueName", "TooDeep",  "TooLarge"};
  *os << names[static_cast<int>(error)];
}

namespace {

using namespace backup_bytes;

// Passes the string's bytes and length to the raw decoder. When the caller wants only the error
// code, it decodes into a local scratch value, so the decoder always gets an output object.
BackupError Decode(const std::string& bytes, BackupContents* out = nullptr) {
  BackupContents scratch;
  return BackupFormat_Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             out ? out : &scratch);
}

// Builds contents with a single "Application Name" infotag whose data ends in a zero byte, so
// "Foo" is stored as the four bytes "Foo\0" and an empty name as one zero byte.
BackupContents Contents(const std::string& appName, BackupKey root) {
  BackupContents c;
  c.infotags.push_back({"Application Name", appName + '\0'});
  c.root = std::move(root);
  return c;
}

// A key with no subkeys; the braces follow BackupKey's order of name, subkeys, values.
BackupKey Leaf(const std::string& name, std::vector<BackupValue> values = {}) {
  return {name, {}, std::move(values)};
}

struct GoldenCase {
  const char* file;
  BackupContents contents;
};

// nested.bak has two levels of subkeys, values on both levels and four different type numbers,
// including binary data with zero and high bytes.
std::vector<GoldenCase> GoldenCases() {
  return {
      {"foo.bak", Contents("Foo", Leaf("Foo", {{"DisplayName", 1, S("Foo")}}))},
      {"empty_entry.bak", Contents("", Leaf("Empty"))},
      {"default_value.bak", Contents("Tool 1.0", Leaf("Tool", {{"", 1, S("C:\\Tool\\tool.exe")}}))},
      {"nested.bak",
       Contents(
           "Suite",
           {"Suite",
            {Leaf("Lang"),
             {"Parts", {Leaf("Extra", {{"Size", 4, U32(7)}})}, {{"Path", 2, S("%ProgramFiles%\\Suite")}}}},
            {{"Data", 3, std::string("\x00\xff\x80", 3)}, {"DisplayName", 1, S("Suite")}}})},
  };
}

}  // namespace

// Encoding must reproduce the golden bytes exactly, and decoding them must give back the same
// infotags and root.
TEST(BackupFormat, GoldenFilesEncodeAndDecodeByteForByte) {
  for (const GoldenCase& c : GoldenCases()) {
    const std::string golden = Golden(c.file);
    ASSERT_FALSE(golden.empty()) << c.file;
    std::string encoded;
    ASSERT_EQ(BackupError::None, BackupFormat_Encode(c.contents, &encoded)) << c.file;
    EXPECT_EQ(golden, encoded) << c.file;
    BackupContents decoded;
    ASSERT_EQ(BackupError::None, Decode(golden, &decoded)) << c.file;
    EXPECT_EQ(c.contents.infotags, decoded.infotags) << c.file;
    EXPECT_EQ(c.contents.root, decoded.root) << c.file;
  }
  // The offsets used by LengthsAndCountsThatDisagreeWithTheBytesAreRefused are positions in this
  // 86-byte file.
  EXPECT_EQ(86u, Golden("foo.bak").size());
}

TEST(BackupFormat, HeaderMagicAndVersionAreChecked) {
  const std::string good = Golden("foo.bak");
  // XOR with 0x20 changes each of the first eight bytes in turn, so any single changed byte of the
  // magic must be caught.
  for (int i = 0; i < 8; ++i) {
    std::string bad = good;
    bad[i] ^= 0x20;
    EXPECT_EQ(BackupError::BadMagic, Decode(bad)) << "byte " << i;
  }
  // The 4-byte field after the magic is the version; none of these values may be accepted.
  for (std::uint32_t version : {0u, 2u, 0x100u, 0xffffffffu}) {
    std::string bad = good;
    bad.replace(8, 4, U32(version));
    EXPECT_EQ(BackupError::BadVersion, Decode(bad)) << version;
  }
  // Eight bytes with no version field after them must report Truncated, not a header error.
  EXPECT_EQ(BackupError::Truncated, Decode("aubackup"));
}

TEST(BackupFormat, InfotagCountOfZeroOrLessMeansNone) {
  const std::string root = Key("Foo", {}, {Value("DisplayName", 1, S("Foo"))});
  // Header takes the count as unsigned, so -1 is written as 0xffffffff and INT_MIN as 0x80000000;
  // the decoder must read these as negative and then read the root key right after the header.
  for (std::int32_t count : {0, -1, INT_MIN}) {
    BackupContents decoded;
    ASSERT_EQ(BackupError::None, Decode(Header(static_cast<std::uint32_t>(count)) + root, &decoded)) << count;
    EXPECT_TRUE(decoded.infotags.empty());
    EXPECT_EQ("Foo", decoded.root.name);
  }
}

// Infotags are kept in file order whatever their name: 5000 data bytes, an empty name with empty
// data, and a lower-case duplicate of "Application Name" are all returned.
TEST(BackupFormat, InfotagsOfAnyNameAndSizeAreSteppedOver) {
  const std::string file = Header(4) + Tag("Vendor Data", std::string(5000, '\x01')) +
                           Tag("Application Name", S("Foo")) + Tag("", "") +
                           Tag("application name", std::string("\0\xff", 2)) +
                           Key("Foo", {}, {Value("DisplayName", 1, S("Foo"))});
  BackupContents decoded;
  ASSERT_EQ(BackupError::None, Decode(file, &decoded));
  ASSERT_EQ(4u, decoded.infotags.size());
  EXPECT_EQ(std::string(5000, '\x01'), decoded.infotags[0].data);
  EXPECT_EQ((BackupInfotag{"Application Name", S("Foo")}), decoded.infotags[1]);
  EXPECT_EQ((BackupInfotag{"", ""}), decoded.infotags[2]);
  EXPECT_EQ(Leaf("Foo", {{"DisplayName", 1, S("Foo")}}), decoded.root);
}

TEST(BackupFormat, TruncationAtEveryOffsetIsRefused) {
  for (const GoldenCase& c : GoldenCases()) {
    const std::string golden = Golden(c.file);
    // Every proper prefix, from the empty string up to one byte short, must report Truncated and
    // never some other error.
    for (std::size_t size = 0; size < golden.size(); ++size)
      EXPECT_EQ(BackupError::Truncated, Decode(golden.substr(0, size))) << c.file << " cut at " << size;
  }
}

TEST(BackupFormat, LengthsAndCountsThatDisagreeWithTheBytesAreRefused) {
  // Offsets in foo.bak (see the golden example): infotag head 16, key record head 44, value head 59.
  struct Case {
    std::size_t offset;
    std::uint32_t value;
    BackupError expected;
  } cases[] = {
      {12, 2, BackupError::BadKeyName},          // one infotag more: the key record is read as one
      {16, 0xffffffff, BackupError::Truncated},  // infotag name length
      {20, 0xffffffff, BackupError::Truncated},  // infotag data length
      {20, 5, BackupError::BadKeyName},          // data swallows a byte of the key record: name length
                                                 // is then read from the wrong place
      {44, 1, BackupError::Truncated},           // a subkey that isn't there
      {44, 0xffffffff, BackupError::Truncated},
      {48, 2, BackupError::Truncated},  // a value that isn't there
      {48, 0xffffffff, BackupError::Truncated},
      {48, 0, BackupError::None},                   // the value is then past the file's end: ignored
      {52, 0xffffffff, BackupError::BadKeyName},    // key name length
      {52, 4, BackupError::BadValueName},           // name eats a byte of the value record
      {59, 0xffffffff, BackupError::BadValueName},  // value name length
      {59, 16383, BackupError::Truncated},
      {67, 0xffffffff, BackupError::Truncated},  // value data length
      {67, 5, BackupError::Truncated},
  };
  // The offsets add up as follows: the infotag's two 4-byte lengths at 16 and 20, its 16-byte name
  // and 4 data bytes end at 44. The key's subkey count is at 44, its value count at 48 and its
  // name length at 52. "Foo" runs to 59, and the value record runs from 59 to the end at 86.
  const std::string golden = Golden("foo.bak");
  for (const Case& c : cases) {
    std::string bad = golden;
    bad.replace(c.offset, 4, U32(c.value));
    EXPECT_EQ(c.expected, Decode(bad)) << "offset " << c.offset << " = " << c.value;
  }
}

// With the value count set to zero in the previous test, the value bytes also became ignored
// trailing data. Here zeros, a whole second key record and 0xff bytes must all be ignored.
TEST(BackupFormat, BytesAfterTheRootKeyRecordAreIgnored) {
  // The file ends after its one root record; padding a copy picked up is not part of the backup.
  const std::string golden = Golden("nested.bak");
  BackupContents intact;
  ASSERT_EQ(BackupError::None, Decode(golden, &intact));
  for (const std::string& padding : {std::string(1, '\0'), std::string(4096, '\0'), Key("Bar", {}, {}),
                                     std::string("\xff\xff\xff\xff junk")}) {
    BackupContents padded;
    EXPECT_EQ(BackupError::None, Decode(golden + padding, &padded)) << padding.size();
    EXPECT_EQ(intact.root, padded.root);
    EXPECT_EQ(intact.infotags, padded.infotags);
  }
}

// Key names must be 1 to 255 bytes with no backslash or zero byte. Value names may be up to 16383
// bytes, may contain backslashes and high bytes, but no zero byte. Encoder and decoder must agree
// on each case.
TEST(BackupFormat, NamesFollowTheRegistryLimitsBothWays) {
  struct Case {
    std::string keyName;
    std::string valueName;
    BackupError expected;
  } cases[] = {
      {std::string(255, 'k'), std::string(16383, 'v'), BackupError::None},
      {"\x80\xff\xe4 key", "\\value\\ with \xa0 slashes", BackupError::None},
      {"", "v", BackupError::BadKeyName},
      {std::string(256, 'k'), "v", BackupError::BadKeyName},
      {"a\\b", "v", BackupError::BadKeyName},
      {std::string("a\0b", 3), "v", BackupError::BadKeyName},
      {"k", std::string(16384, 'v'), BackupError::BadValueName},
      {"k", std::string("a\0b", 3), BackupError::BadValueName},
  };
  for (const Case& c : cases) {
    const BackupKey tree = Leaf(c.keyName, {{c.valueName, 1, S("x")}});
    std::string encoded;
    EXPECT_EQ(c.expected, BackupFormat_Encode(Contents("App", tree), &encoded)) << c.keyName.size();
    const std::string raw =
        Header(1) + Tag("Application Name", S("App")) + Key(c.keyName, {}, {Value(c.valueName, 1, S("x"))});
    BackupContents decoded;
    EXPECT_EQ(c.expected, Decode(raw, &decoded)) << c.keyName.size();
    if (c.expected == BackupError::None) {
      // On success the encoder's output must equal the hand-built record, which pins the byte
      // layout as well.
      EXPECT_EQ(raw, encoded);
      EXPECT_EQ(tree, decoded.root);
    }
    // BackupFormat_IsKeyName judges only the key name, so a case that fails on its value name
    // still counts as a valid key name.
    EXPECT_EQ(c.expected != BackupError::BadKeyName, BackupFormat_IsKeyName(c.keyName));
  }
}

TEST(BackupFormat, NestingIsLimitedTo512Levels) {
  for (int depth : {512, 513}) {
    BackupKey root{"level", {}, {}};
    BackupKey* at = &root;
    // Builds a chain in which each level has exactly one subkey, so the deepest key sits at the
    // given depth.
    for (int i = 1; i < depth; ++i) {
      at->subkeys.push_back({"level", {}, {}});
      at = &at->subkeys.back();
    }
    at->values.push_back({"deepest", 4, U32(static_cast<std::uint32_t>(depth))});
    std::string raw = Header(0);
    // Writes each outer level by hand as subkey count 1, value count 0, name length 5 and "level",
    // in key-record field order, with no values between levels.
    for (int i = 1; i < depth; ++i) raw += U32(1) + U32(0) + U32(5) + "level";
    raw += Key("level", {}, {Value("deepest", 4, U32(static_cast<std::uint32_t>(depth)))});

    // 512 levels must be accepted and 513 refused, by the encoder and the decoder alike.
    const BackupError expected = depth <= kMaxKeyDepth ? BackupError::None : BackupError::TooDeep;
    BackupContents contents;
    contents.root = root;
    std::string encoded;
    EXPECT_EQ(expected, BackupFormat_Encode(contents, &encoded)) << depth;
    BackupContents decoded;
    EXPECT_EQ(expected, Decode(raw, &decoded)) << depth;
    if (expected == BackupError::None) {
      EXPECT_EQ(raw, encoded);
      EXPECT_EQ(root, decoded.root);
    }
  }
}

// The names and data here stay within the limits above, so only the round trip is tested, with no
// golden bytes. Cases include 40 siblings, a 128-byte name of high bytes, an empty name and empty
// data, embedded zeros, 100000 data bytes and an unrecognised type number carrying all 256 byte
// values.
TEST(BackupFormat, EveryTypeAndSizeOfDataSurvivesTheRoundTrip) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
  std::string highName;
  for (int b = 128; b < 256; ++b) highName.push_back(static_cast<char>(b));
  BackupKey root{"Entry", {}, {}};
  for (int i = 0; i < 40; ++i) root.subkeys.push_back(Leaf("Sibling" + std::to_string(i), {{"", 1, S("d")}}));
  root.subkeys.push_back({highName, {Leaf("Inner", {{highName, 3, allBytes}})}, {}});
  root.values = {
      {"", 1, S("default")},
      {"Empty", 1, ""},
      {"Multi", 7, std::string("one\0two\0\0", 9)},
      {"Qword", 11, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
      {"Big", 3, std::string(100000, '\xab')},
      {"Odd type", 0x12345678, allBytes},
  };
  BackupContents contents = Contents("Entry \xe9t\xe9", root);
  contents.infotags.push_back({"Other", allBytes});
  std::string encoded;
  ASSERT_EQ(BackupError::None, BackupFormat_Encode(contents, &encoded));
  BackupContents decoded;
  ASSERT_EQ(BackupError::None, Decode(encoded, &decoded));
  EXPECT_EQ(contents.infotags, decoded.infotags);
  EXPECT_EQ(contents.root, decoded.root);
}

// A key record decodes without a file header. consumed must stop at the record's end and exclude
// the four "tail" bytes.
TEST(BackupFormat, KeyRecordDecodesAloneAndReportsItsLength) {
  const std::string record = Key("Foo", {Key("Sub", {}, {})}, {Value("V", 4, U32(1))});
  BackupKey key;
  std::size_t consumed = 0;
  const std::string withTail = record + "tail";
  ASSERT_EQ(BackupError::None,
            BackupFormat_DecodeKeyRecord(reinterpret_cast<const unsigned char*>(withTail.data()),
                                         withTail.size(), &key, &consumed));
  EXPECT_EQ(record.size(), consumed);
  EXPECT_EQ((BackupKey{"Foo", {Leaf("Sub")}, {{"V", 4, U32(1)}}}), key);
}

TEST(BackupNaming, FileNamesAreFourLowerCaseHexDigits) {
  EXPECT_EQ("backup0000.bak", Backup_FileName(0));
  EXPECT_EQ("backup0001.bak", Backup_FileName(1));
  EXPECT_EQ("backup0abc.bak", Backup_FileName(0xabc));
  EXPECT_EQ("backupfffe.bak", Backup_FileName(0xfffe));
}

// The callback stands in for an exclusive create: set insert returns true only for a name not yet
// present. The result is the counter of the first name accepted, so a gap is filled before a
// higher number is used.
TEST(BackupNaming, TakesTheFirstNameThatCanBeCreated) {
  struct Case {
    std::set<std::string> present;
    int expected;
  } cases[] = {
      {{}, 0},
      {{"backup0000.bak", "backup0002.bak"}, 1},
      {{"backup0000.bak", "backup0001.bak", "backup0002.bak"}, 3},
      {{"backup0001.bak"}, 0},
  };
  for (const Case& c : cases) {
    std::set<std::string> present = c.present;
    const int counter =
        Backup_CreateFirstFree([&](const std::string& name) { return present.insert(name).second; });
    EXPECT_EQ(c.expected, counter);
    // Each call creates exactly one name.
    EXPECT_EQ(c.present.size() + 1, present.size());
  }
}

TEST(BackupNaming, GivesUpAfter65535AttemptsWithoutUsingFfff) {
  std::vector<std::string> offered;
  // A callback that refuses every name gets 65535 distinct names, 0000 through fffe, and then -1.
  // backupffff.bak is never offered.
  EXPECT_EQ(-1, Backup_CreateFirstFree([&](const std::string& name) {
    offered.push_back(name);
    return false;
  }));
  ASSERT_EQ(65535u, offered.size());
  EXPECT_EQ("backup0000.bak", offered.front());
  EXPECT_EQ("backupfffe.bak", offered.back());
  EXPECT_EQ(65535u, std::set<std::string>(offered.begin(), offered.end()).size());

  // fffe is the last name tried and can still be taken.
  EXPECT_EQ(0xfffe, Backup_CreateFirstFree([](const std::string& name) { return name == "backupfffe.bak"; }));
}

// The directory is the executable path cut after its last slash or backslash, whichever comes
// later, with "backups" appended. A path with no separator, or an empty one, gives a bare
// "backups", and a path ending in a separator gets "backups" appended directly.
TEST(BackupNaming, DirectoryIsBesideTheExecutable) {
  struct Case {
    const char* exePath;
    const char* expected;
  } cases[] = {
      {"C:\\Program Files\\Vemo\\app.exe", "C:\\Program Files\\Vemo\\backups"},
      {"C:/tools/app.exe", "C:/tools/backups"},
      {"C:\\a/b\\app.exe", "C:\\a/b\\backups"},
      {"\\\\server\\share\\app.exe", "\\\\server\\share\\backups"},
      {"app.exe", "backups"},
      {"", "backups"},
      {"C:\\dir\\", "C:\\dir\\backups"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Backup_DirectoryFor(c.exePath)) << c.exePath;
}

TEST(BackupFormat, InfotagTextEndsAtItsZeroOrAtTheBuffersEnd) {
  // Heap buffers of exactly the capacity, so the sanitizers catch a read past the end.
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {S("Foo") + "junk", "Foo"},
      {std::string(4096, 'A'), std::string(4096, 'A')},  // a name that fills the whole buffer
      {std::string(1, '\0') + "rest", ""},
  };
  // A vector holds exactly the case's bytes with no terminator, so text without a zero byte must
  // stop at the buffer's size.
  for (const Case& c : cases) {
    std::vector<char> buffer(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(c.text, BackupFormat_InfotagText(buffer.data(), buffer.size())) << c.bytes.size();
  }
}

// A file marked "Encoding" = "UTF-8" allows three bytes for each of a name's UTF-16 units; an
// unmarked one counts a byte as a unit, as it always did.
TEST(BackupFormat, Utf8MarkedFilesAllowThreeBytesPerUnitOfAName) {
  // 765 is 3 × 255 and 49149 is 3 × 16383, the name limits at three bytes per unit; one byte more
  // must fail in a marked file, while an unmarked file still refuses 765 and 16384.
  const std::string key765(765, 'k'), value49149(49149, 'v');
  struct Case {
    bool marked;
    std::string keyName;
    std::string valueName;
    BackupError expected;
  } cases[] = {
      {true, key765, value49149, BackupError::None},
      {true, key765 + "k", "v", BackupError::BadKeyName},
      {true, "k", value49149 + "v", BackupError::BadValueName},
      {false, key765, "v", BackupError::BadKeyName},
      {false, "k", std::string(16384, 'v'), BackupError::BadValueName},
  };
  for (const Case& c : cases) {
    BackupContents contents = Contents("App", Leaf(c.keyName, {{c.valueName, 1, S("x")}}));
    // The mark is one more infotag, so the hand-built header counts 2 infotags instead of 1.
    if (c.marked) contents.infotags.push_back({"Encoding", S("UTF-8")});
    std::string encoded;
    EXPECT_EQ(c.expected, BackupFormat_Encode(contents, &encoded)) << c.marked << " " << c.keyName.size();
    std::string raw = Header(c.marked ? 2 : 1) + Tag("Application Name", S("App"));
    if (c.marked) raw += Tag("Encoding", S("UTF-8"));
    raw += Key(c.keyName, {}, {Value(c.valueName, 1, S("x"))});
    EXPECT_EQ(c.expected, Decode(raw)) << c.marked << " " << c.keyName.size();
  }
}

TEST(BackupFormat, OtherTextIsNamesAndTextDataOutsideAscii) {
  // Text detection looks at key and value names at every level, and at data of type 1, 2 or 7
  // values; bytes at or above 0x80 in data of type 3 or 4 do not count.
  const auto text = [](BackupKey key) { return BackupFormat_HasOtherText(key); };
  EXPECT_FALSE(
      text(Leaf("Plain", {{"Name", 1, S("text")}, {"Bin", 3, "\xff\xfe"}, {"Num", 4, U32(0x80808080)}})));
  EXPECT_TRUE(text(Leaf("\xd0\xa4")));
  EXPECT_TRUE(text(Leaf("k", {{"\xe6\x97\xa5", 4, U32(1)}})));
  for (std::uint32_t type : {1u, 2u, 7u}) EXPECT_TRUE(text(Leaf("k", {{"v", type, S("\xc3\xa9")}}))) << type;
  EXPECT_TRUE(text({"k", {Leaf("Sub", {{"v", 1, S("caf\xe9")}})}, {}}));

  BackupKey tree{"K\xe9", {Leaf("S\xe9", {{"V\xe9", 3, "\xe9"}})}, {{"T", 7, std::string("\xe9\0", 2)}}};
  // Conversion rewrites key names, value names and text-type data through subkeys, here wrapping
  // each in angle brackets; type 3 data is left as it was.
  ASSERT_TRUE(BackupFormat_ConvertTexts(&tree, [](std::string* t) {
    *t = "<" + *t + ">";
    return true;
  }));
  EXPECT_EQ("<K\xe9>", tree.name);
  EXPECT_EQ(std::string("<\xe9\0>", 4), tree.values[0].data);
  EXPECT_EQ("<S\xe9>", tree.subkeys[0].name);
  EXPECT_EQ("<V\xe9>", tree.subkeys[0].values[0].name);
  EXPECT_EQ("\xe9", tree.subkeys[0].values[0].data);  // binary data is never text
  // A callback that fails makes the whole conversion return false.
  EXPECT_FALSE(BackupFormat_ConvertTexts(&tree, [](std::string*) { return false; }));
}

// Only an "Encoding" infotag holding "UTF-8" gives Utf8. With no such tag, or another value such
// as "UTF-16", the result is Ansi.
TEST(BackupFormat, TextOfAFileIsItsEncodingMark) {
  BackupContents contents = Contents("App", Leaf("K"));
  EXPECT_EQ(BackupText::Ansi, BackupFormat_TextOf(contents));
  contents.infotags.push_back({"Encoding", S("UTF-8")});
  EXPECT_EQ(BackupText::Utf8, BackupFormat_TextOf(contents));
  contents.infotags.back().data = S("UTF-16");
  EXPECT_EQ(BackupText::Ansi, BackupFormat_TextOf(contents));
}
