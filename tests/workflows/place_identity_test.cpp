#include "workflows/place_identity.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/case_fold.h"

namespace {

std::string ExpandProgramFiles(const std::string& text) {
  std::string out = text;
  const std::string variable = "%ProgramFiles%";
  for (std::size_t at; (at = out.find(variable)) != std::string::npos;)
    out.replace(at, variable.size(), "C:\\Program Files");
  return out;
}

TEST(PlaceIdentity, ReadableDropsWhatOnlySpellsThePlace) {
  const struct {
    const char* text;
    const char* readable;
  } cases[] = {
      {"\"C:\\Program Files\\Vendor\\Bar\"", "C:\\Program Files\\Vendor\\Bar"},
      {"\"C:\\Program Files\\Vendor\\Bar", "C:\\Program Files\\Vendor\\Bar"},  // a stray quote
      {"C:\\Program Files\\Vendor\\Bar\" ", "C:\\Program Files\\Vendor\\Bar"},
      {"%ProgramFiles%\\Vendor\\Bar\\", "C:\\Program Files\\Vendor\\Bar"},
      {"\"%ProgramFiles%\\Vendor\"", "C:\\Program Files\\Vendor"},
      {"\\\\?\\C:\\Program Files\\Vendor", "C:\\Program Files\\Vendor"},
      {"\\\\?\\unc\\server\\share\\Vendor", "\\\\server\\share\\Vendor"},
      {"\\??\\C:\\Vendor", "C:\\Vendor"},
      {"\\\\.\\C:\\Vendor", "C:\\Vendor"},
      {"C:/Program Files//Vendor/", "C:\\Program Files\\Vendor"},
      // Nothing that could reach elsewhere, nothing that is no absolute path.
      {"\\\\?\\Volume{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\\Vendor", ""},
      {"\\\\.\\PhysicalDrive0", ""},
      {"%NoSuchVariable%\\Vendor", ""},
      {"C:\\Program Files\\Vendor\\..\\..", ""},
      {"Vendor\\Bar", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.readable, Place_Readable(c.text, ExpandProgramFiles)) << c.text;
  EXPECT_EQ("", Place_Readable("%ProgramFiles%\\Vendor", nullptr)) << "unexpanded, it names no place";
}

// A file system with short names and aliases (a junction, a second drive letter); it counts what it is
// asked. With indexVolumes, folder i has file index i % indexVolumes on volume i / indexVolumes, so
// folders of different volumes share indexes.
struct FileSystem {
  std::vector<std::string> folders;  // folded, each with its ancestors
  std::map<std::string, std::string> longNames;
  std::vector<std::pair<std::string, std::string>> aliases;
  std::size_t indexVolumes = 0;
  int longAsked = 0, identityAsked = 0, indexAsked = 0;

  std::string Real(const std::string& path) const {
    for (const auto& alias : aliases)
      if (Place_IsInside(path, alias.first))
        return Place_NormalPath(alias.second + "\\" + path.substr(alias.first.size()));
    return path;
  }
  bool Find(const std::string& path, PlaceId* id) const {
    const std::string real = CaseFold_Utf8(Real(path));
    for (std::size_t i = 0; i < folders.size(); ++i) {
      if (folders[i] != real) continue;
      id->volume = static_cast<std::uint32_t>(indexVolumes ? 1 + i / indexVolumes : 1);
      id->file = indexVolumes ? i % indexVolumes : i;
      return true;
    }
    return false;
  }
  PlaceSystem System(bool withIndex = false) {
    PlaceSystem system;
    if (withIndex) {
      system.fileIndex = [this](const std::string& path, std::uint64_t* index) {
        ++indexAsked;
        PlaceId id;
        if (!Find(path, &id)) return false;
        *index = id.file;
        return true;
      };
    }
    system.longName = [this](const std::string& path) {
      ++longAsked;
      const auto found = longNames.find(CaseFold_Utf8(path));
      return found == longNames.end() ? std::string() : found->second;
    };
    system.identity = [this](const std::string& path, PlaceId* id) {
      ++identityAsked;
      return Find(path, id);
    };
    return system;
  }
};

TEST(PlaceIdentity, EverySpellingOfOnePlaceBecomesTheFirstOneSeen) {
  FileSystem fs;
  fs.folders = {"c:\\", "c:\\program files", "c:\\program files\\vendor", "c:\\users", "c:\\users\\bob"};
  fs.longNames["c:\\progra~1"] = "C:\\Program Files";
  fs.longNames["c:\\program files\\vendo~1"] = "C:\\Program Files\\Vendor";
  fs.aliases = {{"C:\\Documents and Settings", "C:\\users"}, {"T:\\", "C:\\Program Files"}};
  fs.folders.push_back("c:\\documents and settings");
  PlaceCanon canon(fs.System());
  EXPECT_EQ("C:\\users\\bob", canon.Canonical("C:\\users\\bob"));
  EXPECT_EQ("C:\\Program Files\\Vendor\\Bar", canon.Canonical("C:\\PROGRA~1\\VENDO~1\\Bar"));
  EXPECT_EQ("C:\\users\\bob\\AppData", canon.Canonical("C:\\Documents and Settings\\bob\\AppData"));
  EXPECT_EQ("C:\\Program Files\\Vendor", canon.Canonical("T:\\vendor"));
  EXPECT_EQ("C:\\Program Files", canon.Canonical("T:\\"));
  // A case-folded spelling is the same place.
  EXPECT_TRUE(CaseFold_Equal("C:\\users\\bob", canon.Canonical("c:\\USERS\\BOB")));

  // Only short names are asked for their long spelling, and nothing below a place that does not exist.
  FileSystem counted;
  counted.folders = {"c:\\", "c:\\a"};
  PlaceCanon second(counted.System());
  second.Canonical("C:\\a\\gone\\deeper\\still");
  EXPECT_EQ(0, counted.longAsked);
  EXPECT_EQ(3, counted.identityAsked);  // C:\, C:\a, C:\a\gone
  second.Canonical("C:\\a\\gone\\deeper\\still\\file.txt", true);
  EXPECT_EQ(3, counted.identityAsked) << "remembered, and a file is not asked";
  EXPECT_EQ("C:\\a\\file.exe", second.Canonical("c:\\a\\file.exe", true));
  EXPECT_EQ(3, counted.identityAsked);
}

// Where the system tells file indexes, only places that share one are asked for their whole identity,
// and every spelling still meets its place: an alias met before the folder it leads to (a drive made
// by subst), a junction, a short name; folders of two volumes that share an index stay apart.
TEST(PlaceIdentity, WithFileIndexesOnlyPlacesSharingOneAreAskedForTheirIdentity) {
  FileSystem fs;
  fs.folders = {"c:\\", "c:\\program files", "c:\\program files\\vendor", "c:\\users", "c:\\users\\bob",
                "d:\\", "d:\\data"};
  fs.indexVolumes = 5;  // D:\ has C:\'s index, D:\data C:\Program Files'
  fs.longNames["c:\\progra~1"] = "C:\\Program Files";
  fs.aliases = {{"T:\\", "C:\\Program Files"}, {"C:\\Documents and Settings", "C:\\users"}};
  PlaceCanon canon(fs.System(true));
  EXPECT_EQ("T:\\Vendor", canon.Canonical("T:\\Vendor"));
  EXPECT_EQ(0, fs.identityAsked) << "no two places shared an index yet";
  EXPECT_EQ("T:\\Vendor\\Bar", canon.Canonical("C:\\Program Files\\Vendor\\Bar"));
  EXPECT_EQ("T:\\Vendor", canon.Canonical("C:\\PROGRA~1\\vendor"));
  EXPECT_EQ("C:\\users\\bob", canon.Canonical("C:\\users\\bob"));
  EXPECT_EQ("C:\\users\\bob\\AppData", canon.Canonical("C:\\Documents and Settings\\bob\\AppData"));
  EXPECT_EQ("D:\\", canon.Canonical("D:\\"));
  EXPECT_EQ("D:\\data", canon.Canonical("D:\\data"));
  EXPECT_EQ("T:\\Vendor\\x.exe", canon.Canonical("C:\\Program Files\\Vendor\\x.exe", true));

  // Places that share no index are never asked for their identity.
  FileSystem plain;
  plain.folders = {"c:\\", "c:\\a", "c:\\a\\b"};
  PlaceCanon second(plain.System(true));
  EXPECT_EQ("C:\\a\\b\\gone", second.Canonical("C:\\a\\b\\gone"));
  EXPECT_EQ(4, plain.indexAsked);  // C:\, C:\a, C:\a\b, C:\a\b\gone
  EXPECT_EQ(0, plain.identityAsked);
}

}  // namespace
