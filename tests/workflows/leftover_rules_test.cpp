#include "workflows/leftover_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Fold(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

constexpr const char* kProfile = "C:\\users\\bob";
constexpr const char* kRoaming = "C:\\users\\bob\\AppData\\Roaming";
constexpr const char* kLocal = "C:\\users\\bob\\AppData\\Local";
constexpr const char* kUserPrograms =
    "C:\\users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr const char* kDesktop = "C:\\users\\bob\\Desktop";
constexpr const char* kDownloads = "C:\\users\\bob\\Downloads";
constexpr const char* kSketchpad = "C:\\Program Files\\Aurora\\Sketchpad";

// A small machine: Aurora Sketchpad was installed beside Aurora Paint, from the same vendor, and the
// test changes one thing of it per row.
struct Machine {
  std::set<std::string> folders;
  std::set<std::string> files;
  std::set<std::string> keys;  // "<root>|<path>", folded
  LeftoverFacts facts;

  Machine() {
    LeftoverPlaces& places = facts.places;
    places.windows = {"C:\\windows"};
    places.guarded = {"C:\\Program Files",
                      "C:\\Program Files\\Common Files",
                      "C:\\ProgramData",
                      kRoaming,
                      kLocal,
                      kProfile,
                      "C:\\users\\Public",
                      kDesktop,
                      "C:\\users\\bob\\Documents",
                      kDownloads,
                      "C:\\users\\bob\\Saved Games",
                      "D:\\Redirected\\Music"};
    places.userFiles = {kDesktop, "C:\\users\\bob\\Documents", kDownloads};
    places.own = {"C:\\Tools\\Reverezaviv", "C:\\Tools\\Reverezaviv\\backups"};
    places.dataRoots = {kRoaming, kLocal, "C:\\ProgramData"};
    places.startMenus = {kUserPrograms, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"};
    facts.roots = {kLeftoverHKLM, kLeftoverHKCU};
    facts.program = {"Aurora Sketchpad",
                     kLeftoverHKLM,
                     "Aurora Sketchpad",
                     "Aurora",
                     kSketchpad,
                     "\"C:\\Program Files\\Aurora\\Sketchpad\\unins.exe\" /x",
                     "C:\\Program Files\\Aurora\\Sketchpad\\s.exe,0"};
    facts.others = {{"Aurora Paint", kLeftoverHKLM, "Aurora Paint", "Aurora",
                     "C:\\Program Files\\Aurora\\Paint", "C:\\Program Files\\Aurora\\Paint\\unins.exe", ""},
                    {"{MSI}", kLeftoverHKLM, "Heron Fonts", "Heron", "", "MsiExec.exe /X{MSI}",
                     "C:\\windows\\Installer\\{MSI}\\h.ico"}};
    AddFolder(kSketchpad);
    AddFolder("C:\\Program Files\\Aurora\\Paint");
    facts.folderExists = [this](const std::string& p) { return folders.count(Fold(p)) > 0; };
    facts.fileExists = [this](const std::string& p) { return files.count(Fold(p)) > 0; };
    facts.keyExists = [this](int root, const std::string& p) {
      return keys.count(Fold(std::to_string(root) + "|" + p)) > 0;
    };
  }
  void AddFolder(const std::string& path) { folders.insert(Fold(path)); }
  void AddKey(int root, const std::string& path) { keys.insert(Fold(std::to_string(root) + "|" + path)); }
  void StartMenu(const std::string& path, const std::string& target) {
    facts.startMenuFiles.push_back({path, target});
  }
};

enum class Expect { kChecked, kUnchecked, kAbsent };

struct Case {
  const char* what;
  std::function<void(Machine&)> arrange;
  std::string item;  // as Leftover_ItemText writes it
  Expect expect;
};

const LeftoverItem* Find(const std::vector<LeftoverItem>& items, const std::string& text) {
  for (const LeftoverItem& item : items)
    if (Fold(Leftover_ItemText(item)) == Fold(text)) return &item;
  return nullptr;
}

void MoveSketchpadTo(Machine& m, const std::string& folder) {
  m.facts.program.installLocation = folder;
  m.facts.program.uninstallString = "\"" + folder + "\\unins.exe\"";
  m.facts.program.iconPath = "";
  m.AddFolder(folder);
}

const char* const kPaintLink =
    "C:\\users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Aurora\\Paint.lnk";
const char* const kSketchLink =
    "C:\\users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Aurora\\Sketchpad.lnk";

const Case kCases[] = {
    // What the evidence ties to the program.
    {"install location", [](Machine&) {}, kSketchpad, Expect::kChecked},
    {"uninstaller's folder when no location was recorded",
     [](Machine& m) { m.facts.program.installLocation = ""; }, kSketchpad, Expect::kChecked},
    {"location inside Downloads is listed unchecked",
     [](Machine& m) { MoveSketchpadTo(m, "C:\\users\\bob\\Downloads\\Sketchpad"); },
     "C:\\users\\bob\\Downloads\\Sketchpad", Expect::kUnchecked},
    {"desktop shortcut to the uninstaller of a program whose folder is gone",
     [](Machine& m) {
       m.folders.clear();
       m.facts.desktopFiles.push_back(
           {"C:\\users\\bob\\Desktop\\Remove.lnk", "C:\\Program Files\\Aurora\\Sketchpad\\unins.exe"});
     },
     "C:\\users\\bob\\Desktop\\Remove.lnk", Expect::kChecked},
    {"Start menu folder left empty",
     [](Machine& m) {
       m.StartMenu(std::string(kUserPrograms) + "\\Aurora Sketchpad\\Sketchpad.lnk",
                   std::string(kSketchpad) + "\\s.exe");
       m.StartMenu(std::string(kUserPrograms) + "\\Aurora Sketchpad\\Help\\Manual.lnk",
                   std::string(kSketchpad) + "\\m.pdf");
     },
     std::string(kUserPrograms) + "\\Aurora Sketchpad", Expect::kChecked},
    {"own shortcut in a folder shared with another program",
     [](Machine& m) {
       m.StartMenu(kSketchLink, std::string(kSketchpad) + "\\s.exe");
       m.StartMenu(kPaintLink, "C:\\Program Files\\Aurora\\Paint\\p.exe");
     },
     kSketchLink, Expect::kChecked},
    {"uninstall entry its uninstaller left", [](Machine& m) { m.facts.entryKeyExists = true; },
     "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora Sketchpad", Expect::kChecked},
    {"settings key of publisher and name",
     [](Machine& m) { m.AddKey(kLeftoverHKCU, "Software\\Aurora\\Aurora Sketchpad"); },
     "HKCU\\Software\\Aurora\\Aurora Sketchpad", Expect::kChecked},
    {"App Paths entry into the folder",
     [](Machine& m) {
       m.facts.appPaths.push_back({kLeftoverHKLM, std::string(kLeftoverAppPathsKey) + "\\s.exe",
                                   std::string(kSketchpad) + "\\s.exe"});
     },
     "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\s.exe", Expect::kChecked},
    {"Run value into the folder",
     [](Machine& m) {
       m.facts.runValues.push_back(
           {kLeftoverHKCU, kLeftoverRunKey, "Sketch", "\"" + std::string(kSketchpad) + "\\tray.exe\" /min"});
     },
     "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run [Sketch]", Expect::kChecked},
    {"data folder named after the program",
     [](Machine& m) { m.AddFolder(std::string(kRoaming) + "\\Aurora Sketchpad"); },
     std::string(kRoaming) + "\\Aurora Sketchpad", Expect::kUnchecked},
    {"data folder below the publisher",
     [](Machine& m) { m.AddFolder("C:\\ProgramData\\Aurora\\Aurora Sketchpad"); },
     "C:\\ProgramData\\Aurora\\Aurora Sketchpad", Expect::kUnchecked},

    // What is never offered.
    {"drive root", [](Machine& m) { MoveSketchpadTo(m, "C:\\"); }, "C:\\", Expect::kAbsent},
    {"Downloads itself", [](Machine& m) { MoveSketchpadTo(m, kDownloads); }, kDownloads, Expect::kAbsent},
    {"Program Files itself", [](Machine& m) { MoveSketchpadTo(m, "C:\\Program Files"); }, "C:\\Program Files",
     Expect::kAbsent},
    {"Common Files itself", [](Machine& m) { MoveSketchpadTo(m, "C:\\Program Files\\Common Files"); },
     "C:\\Program Files\\Common Files", Expect::kAbsent},
    {"inside the Windows folder", [](Machine& m) { MoveSketchpadTo(m, "C:\\windows\\system32\\sketch"); },
     "C:\\windows\\system32\\sketch", Expect::kAbsent},
    {"a profile", [](Machine& m) { MoveSketchpadTo(m, kProfile); }, kProfile, Expect::kAbsent},
    {"a folder holding the profiles", [](Machine& m) { MoveSketchpadTo(m, "C:\\users"); }, "C:\\users",
     Expect::kAbsent},
    {"a folder holding a redirected known folder", [](Machine& m) { MoveSketchpadTo(m, "D:\\Redirected"); },
     "D:\\Redirected", Expect::kAbsent},
    {"the application data folder", [](Machine& m) { MoveSketchpadTo(m, kRoaming); }, kRoaming,
     Expect::kAbsent},
    {"a shared vendor folder", [](Machine& m) { MoveSketchpadTo(m, "C:\\Program Files\\Aurora"); },
     "C:\\Program Files\\Aurora", Expect::kAbsent},
    {"inside another program's folder",
     [](Machine& m) { MoveSketchpadTo(m, "C:\\Program Files\\Aurora\\Paint\\Sketch"); },
     "C:\\Program Files\\Aurora\\Paint\\Sketch", Expect::kAbsent},
    {"holding another program's uninstaller",
     [](Machine& m) {
       m.facts.others[0].installLocation = "";
       m.facts.others[0].uninstallString = std::string(kSketchpad) + "\\paintun.exe";
     },
     kSketchpad, Expect::kAbsent},
    {"this program's own folder", [](Machine& m) { MoveSketchpadTo(m, "C:\\Tools\\Reverezaviv"); },
     "C:\\Tools\\Reverezaviv", Expect::kAbsent},
    {"a folder holding this program's backups", [](Machine& m) { MoveSketchpadTo(m, "C:\\Tools"); },
     "C:\\Tools", Expect::kAbsent},
    {"a path that climbs out with ..",
     [](Machine& m) {
       m.facts.program.installLocation = "C:\\Program Files\\Aurora\\Sketchpad\\..\\..\\..";
       m.facts.program.uninstallString = "";
       m.facts.program.iconPath = "";
       m.AddFolder("C:\\");
     },
     "C:\\", Expect::kAbsent},
    {"Start menu folder holding another program's shortcut",
     [](Machine& m) {
       m.StartMenu(kSketchLink, std::string(kSketchpad) + "\\s.exe");
       m.StartMenu(kPaintLink, "C:\\Program Files\\Aurora\\Paint\\p.exe");
     },
     std::string(kUserPrograms) + "\\Aurora", Expect::kAbsent},
    {"another program's shortcut",
     [](Machine& m) { m.StartMenu(kPaintLink, "C:\\Program Files\\Aurora\\Paint\\p.exe"); }, kPaintLink,
     Expect::kAbsent},
    {"Start menu folder holding a file that is no shortcut of it",
     [](Machine& m) {
       m.StartMenu(std::string(kUserPrograms) + "\\Sketch\\s.lnk", std::string(kSketchpad) + "\\s.exe");
       m.StartMenu(std::string(kUserPrograms) + "\\Sketch\\notes.txt", "");
     },
     std::string(kUserPrograms) + "\\Sketch", Expect::kAbsent},
    {"shortcut to a shared uninstaller (msiexec)",
     [](Machine& m) {
       m.facts.program.uninstallString = "MsiExec.exe /X{S}";
       m.facts.desktopFiles.push_back({"C:\\users\\bob\\Desktop\\Fonts.lnk", "MsiExec.exe"});
     },
     "C:\\users\\bob\\Desktop\\Fonts.lnk", Expect::kAbsent},
    {"settings key when another program bears the name",
     [](Machine& m) {
       m.facts.others[0].displayName = "Aurora Sketchpad";
       m.AddKey(kLeftoverHKCU, "Software\\Aurora\\Aurora Sketchpad");
     },
     "HKCU\\Software\\Aurora\\Aurora Sketchpad", Expect::kAbsent},
    {"key named after the program that another publisher's keys live in",
     [](Machine& m) {
       m.facts.program.displayName = "Heron";
       m.AddKey(kLeftoverHKLM, "Software\\Heron");
     },
     "HKLM\\Software\\Heron", Expect::kAbsent},
    {"a shared top-level key",
     [](Machine& m) {
       m.facts.program.displayName = "Classes";
       m.AddKey(kLeftoverHKLM, "Software\\Classes");
     },
     "HKLM\\Software\\Classes", Expect::kAbsent},
    {"Run value of another program",
     [](Machine& m) {
       m.facts.runValues.push_back(
           {kLeftoverHKCU, kLeftoverRunKey, "Paint", "C:\\Program Files\\Aurora\\Paint\\p.exe"});
     },
     "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run [Paint]", Expect::kAbsent},
    {"data folder whose name another program bears",
     [](Machine& m) {
       m.facts.others[1].displayName = "Aurora Sketchpad";
       m.AddFolder(std::string(kRoaming) + "\\Aurora Sketchpad");
     },
     std::string(kRoaming) + "\\Aurora Sketchpad", Expect::kAbsent},
    {"data folder of a program named ..",
     [](Machine& m) {
       m.facts.program.displayName = "..";
       m.AddFolder(kProfile);
     },
     kProfile, Expect::kAbsent},
};

TEST(LeftoverRules, TrueLeftoversAndTraps) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Machine machine;
    c.arrange(machine);
    const std::vector<LeftoverItem> items = Leftover_Decide(machine.facts);
    const LeftoverItem* item = Find(items, c.item);
    if (c.expect == Expect::kAbsent) {
      EXPECT_EQ(nullptr, item) << Leftover_Line(*item);
      continue;
    }
    ASSERT_NE(nullptr, item) << items.size() << " items";
    EXPECT_EQ(c.expect == Expect::kChecked, item->checked);
  }
}

TEST(LeftoverRules, StartMenuFolderReplacesTheShortcutsItHolds) {
  Machine machine;
  machine.StartMenu(std::string(kUserPrograms) + "\\Aurora Sketchpad\\Sketchpad.lnk",
                    std::string(kSketchpad) + "\\s.exe");
  const std::vector<LeftoverItem> items = Leftover_Decide(machine.facts);
  EXPECT_EQ(nullptr, Find(items, std::string(kUserPrograms) + "\\Aurora Sketchpad\\Sketchpad.lnk"));
  ASSERT_NE(nullptr, Find(items, std::string(kUserPrograms) + "\\Aurora Sketchpad"));
}

TEST(LeftoverRules, WhySaysWhatTiesTheItem) {
  Machine machine;
  machine.facts.desktopFiles.push_back(
      {"C:\\users\\bob\\Desktop\\S.lnk", std::string(kSketchpad) + "\\s.exe"});
  const std::vector<LeftoverItem> items = Leftover_Decide(machine.facts);
  ASSERT_NE(nullptr, Find(items, kSketchpad));
  EXPECT_EQ("x\tfolder\tC:\\Program Files\\Aurora\\Sketchpad\tinstall location of Aurora Sketchpad",
            Leftover_Line(*Find(items, kSketchpad)));
  EXPECT_EQ(
      "x\tshortcut\tC:\\users\\bob\\Desktop\\S.lnk\tshortcut to C:\\Program Files\\Aurora\\Sketchpad\\s.exe",
      Leftover_Line(*Find(items, "C:\\users\\bob\\Desktop\\S.lnk")));
}

TEST(LeftoverRules, NormalPathRefusesWhatCouldPointElsewhere) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\Program Files\\A\\", "C:\\Program Files\\A"},
      {"  \"c:/x//y\"  ", "c:\\x\\y"},
      {"C:", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:\\Caf\xE9 \xE0", "C:\\Caf\xE9 \xE0"},
      {"\\\\srv\\share\\a", "\\\\srv\\share\\a"},
      {"C:\\a\\..\\b", ""},
      {"C:\\a\\.\\b", ""},
      {"C:\\a \\b", ""},
      {"C:\\a.\\b", ""},
      {"C:\\a:stream", ""},
      {"C:\\a\\*", ""},
      {"relative\\path", ""},
      {"C:relative", ""},
      {"\\\\srv", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, Leftover_NormalPath(c.in)) << c.in;
  EXPECT_TRUE(Leftover_IsInside("C:\\A\\b", "c:\\a"));
  EXPECT_FALSE(Leftover_IsInside("C:\\Ab", "C:\\A"));
  EXPECT_TRUE(Leftover_IsInside("C:\\A", "C:\\"));
  EXPECT_TRUE(Leftover_IsDriveRoot("\\\\srv\\share"));
  EXPECT_FALSE(Leftover_IsDriveRoot("\\\\srv\\share\\a"));
}

TEST(LeftoverRules, CommandProgramFindsUnquotedPathsWithBlanks) {
  const std::set<std::string> existing = {"C:\\Program Files\\A B\\un.exe"};
  const auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
  EXPECT_EQ("C:\\Program Files\\A B\\un.exe",
            Leftover_CommandProgram("C:\\Program Files\\A B\\un.exe /S", exists));
  EXPECT_EQ("C:\\Program Files\\A B\\un.exe",
            Leftover_CommandProgram("C:\\Program Files\\A B\\un /S", exists));
  EXPECT_EQ("C:\\x y\\u.exe", Leftover_CommandProgram(" \"C:\\x y\\u.exe\" /S", exists));
  EXPECT_EQ("C:\\gone\\u.exe", Leftover_CommandProgram("C:\\gone\\u.exe /S", exists));
  EXPECT_EQ("C:\\a\\i.ico", Leftover_IconFile("C:\\a\\i.ico,-3"));
  EXPECT_EQ("C:\\a,b\\i.ico", Leftover_IconFile("C:\\a,b\\i.ico"));
}

}  // namespace
