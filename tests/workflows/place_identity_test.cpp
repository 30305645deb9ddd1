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
// asked.
struct FileSystem {
  std::vector<std::string> folders;  // folded, each with its ancestors
  std::map<std::string, std::string> longNames;
  std::vector<std::pair<std::string, std::string>> aliases;
  int longAsked = 0, identityAsked = 0;

  std::string Real(const std::string& path) const {
    for (const auto& alias : aliases)
      if (Place_IsInside(path, alias.first))
        return Place_NormalPath(alias.second + path.substr(alias.first.size()));
    return path;
  }
  PlaceSystem System() {
    PlaceSystem system;
    system.longName = [this](const std::string& path) {
      ++longAsked;
      const auto found = longNames.find(CaseFold_Utf8(path));
      return found == longNames.end() ? std::string() : found->second;
    };
    system.identity = [this](const std::string& path, PlaceId* id) {
      ++identityAsked;
      const std::string real = CaseFold_Utf8(Real(path));
      for (std::size_t i = 0; i < folders.size(); ++i) {
        if (folders[i] != real) continue;
        id->volume = 1;
        id->file = i;
        return true;
      }
      return false;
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

}  // namespace
