#include "app/entry_argument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EntryArgument, PrefixesNameOneKeyAndEverythingElseIsAName) {
  struct Case {
    const char* text;
    int source;
    const char* name;
  } cases[] = {
      {"Aurora Sketchpad", kEntryAnySource, "Aurora Sketchpad"},
      {"HKLM:Aurora", kSourceMachine, "Aurora"},
      {"hklm64:{0F1E2D3C}", kSourceMachine64, "{0F1E2D3C}"},
      {"HkCu:Aurora Sketchpad", kSourceUser, "Aurora Sketchpad"},
      {"HKLM:a:b", kSourceMachine, "a:b"},              // only the first colon ends the prefix
      {"HKCR:Aurora", kEntryAnySource, "HKCR:Aurora"},  // not a source: a display name with a colon
      {"Studio: Pro", kEntryAnySource, "Studio: Pro"},
      {"HKLM64", kEntryAnySource, "HKLM64"},    // no colon: a name like any other
      {" HKLM:x", kEntryAnySource, " HKLM:x"},  // the prefix must open the argument
  };
  for (const Case& c : cases) {
    EntryArgument entry;
    std::string error;
    ASSERT_TRUE(ParseEntryArgument(c.text, &entry, &error)) << c.text << ": " << error;
    EXPECT_EQ(c.source, entry.source) << c.text;
    EXPECT_EQ(c.name, entry.name) << c.text;
  }
}

TEST(EntryArgument, ArgumentsThatNameNothingAreRefusedWithAReason) {
  for (const char* text : {"", "   ", "HKLM:", "HKCU:  ", "HKLM64:Vendor\\App", "HKLM:\\"}) {
    EntryArgument entry;
    std::string error;
    EXPECT_FALSE(ParseEntryArgument(text, &entry, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

namespace {

const std::vector<EntryCandidate> kList = {
    {kSourceMachine, "Aurora", "Aurora Sketchpad"},
    {kSourceUser, "Aurora", "Aurora Sketchpad"},  // the same program installed for the user too
    {kSourceMachine, "{11111111}", "Granary Recipe Box"},
    {kSourceMachine64, "Heron", "Heron Fonts"},
    {kSourceMachine, "Kestrel", "Heron"},  // a display name that is another's key name
    {kSourceMachine, "NoName", ""},
    {kSourceUser, "\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD",
     "\xD0\x90\xD0\xB2\xD1\x80\xD0\xBE\xD1\x80\xD0\xB0"},  // "План", "Аврора"
    {kSourceMachine, "Kelvin", "\xE2\x84\xAAiln Tools"},   // the Kelvin sign folds to k
};

EntryResolution Resolve(const char* text) {
  EntryArgument entry;
  std::string error;
  EXPECT_TRUE(ParseEntryArgument(text, &entry, &error)) << text;
  return ResolveEntryArgument(entry, kList);
}

}  // namespace

TEST(EntryArgument, ResolvesOnlyWhatExactlyOneEntryBears) {
  struct Case {
    const char* text;
    EntryMatch match;
    std::vector<std::size_t> indexes;
  } cases[] = {
      {"granary recipe box", EntryMatch::Found, {2}},  // display names fold like key names
      {"{11111111}", EntryMatch::Found, {2}},          // a key name without a source
      {"HKCU:aurora", EntryMatch::Found, {1}},
      {"HKLM:Aurora", EntryMatch::Found, {0}},
      {"HKLM64:Heron", EntryMatch::Found, {3}},
      {"NoName", EntryMatch::Found, {5}},
      {"Aurora Sketchpad", EntryMatch::Ambiguous, {0, 1}},
      {"Aurora", EntryMatch::Ambiguous, {0, 1}},              // one key name in two keys
      {"Heron", EntryMatch::Ambiguous, {3, 4}},               // a key name here, a display name there
      {"HKLM:Heron", EntryMatch::NotFound, {}},               // that key is in the 64-bit view only
      {"HKLM:Granary Recipe Box", EntryMatch::NotFound, {}},  // a source asks for a key name
      {"Granary", EntryMatch::NotFound, {}},                  // no prefix matching
      {"Granary Recipe Box ", EntryMatch::NotFound, {}},
      // Every script folds, as the registry and the file system fold key and file names.
      {"\xD0\xB0\xD0\xB2\xD1\x80\xD0\xBE\xD1\x80\xD0\xB0", EntryMatch::Found, {6}},  // "аврора"
      {"HKCU:\xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD", EntryMatch::Found, {6}},             // "HKCU:план"
      {"kiln tools", EntryMatch::Found, {7}},
  };
  for (const Case& c : cases) {
    const EntryResolution r = Resolve(c.text);
    EXPECT_EQ(c.match, r.match) << c.text;
    EXPECT_EQ(c.indexes, r.indexes) << c.text;
  }
}

TEST(EntryArgument, AnAmbiguousNameListsEveryCandidateByItsUniqueKey) {
  const EntryResolution r = Resolve("Heron");
  EXPECT_EQ(
      "\"Heron\" fits several entries; name one by its key:\r\n"
      "  HKLM64:Heron  Heron Fonts\r\n"
      "  HKLM:Kestrel  Heron\r\n",
      EntryAmbiguityMessage("Heron", kList, r.indexes));
  // Every label it offers resolves to exactly its own entry.
  for (std::size_t i = 0; i < kList.size(); ++i) {
    const std::string label = EntryKeyLabel(kList[i].source, kList[i].keyName);
    const EntryResolution one = Resolve(label.c_str());
    EXPECT_EQ(EntryMatch::Found, one.match) << label;
    EXPECT_EQ(std::vector<std::size_t>{i}, one.indexes) << label;
  }
}
