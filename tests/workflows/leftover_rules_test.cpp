/*
 * Checks the rules that decide which leftovers of an uninstalled program are offered, and which of
 * those are preselected. A Machine holds an in-memory file system, registry, short-name table and
 * alias list, and puts callbacks over them into the LeftoverFacts that Leftover_Decide reads. Each
 * row of kCases changes one thing on a fresh default Machine, runs the decision, finds the
 * expected item by folded text, and checks whether it is present and whether it is checked.
 * Further tests cover path normalization and containment, command splitting, argument heuristics,
 * one item per place, the still-installed state, and trace evidence overriding the other rules.
 */
#include "workflows/leftover_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/case_fold.h"

namespace {

// Every lookup in the fake machine goes through the same case folding the rules use, so it ignores
// case exactly as Leftover_Decide does, including letters outside A-Z.
std::string Fold(const std::string& text) { return CaseFold_Utf8(text); }

// The user's profile: it is in the guarded list, and a location equal to it must never be offered.
constexpr const char* kProfile = "C:\\users\\bob";
constexpr const char* kRoaming = "C:\\users\\bob\\AppData\\Roaming";
constexpr const char* kLocal = "C:\\users\\bob\\AppData\\Local";
// The per-user Start menu programs folder; the shortcut and Start-menu-folder rows build their
// paths under it.
constexpr const char* kUserPrograms =
    "C:\\users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr const char* kDesktop = "C:\\users\\bob\\Desktop";
constexpr const char* kDownloads = "C:\\users\\bob\\Downloads";
// The program's default install location, which is also where its uninstaller and icon point;
// MoveSketchpadTo replaces it row by row.
constexpr const char* kSketchpad = "C:\\Program Files\\Aurora\\Sketchpad";

// A small machine: Aurora Sketchpad was installed beside Aurora Paint, from the same vendor, and the
// test changes one thing of it per row. Its file system knows short names, environment references
// and aliases: a junction, a share or a second drive letter that leads to a folder (Wine makes no
// junctions and no shares of this machine; the Windows tests make real short names and drive letters).
struct Machine {
  // Folded real paths of folders. Exists also treats every ancestor of an entry as existing, while
  // folderExists accepts only an exact entry.
  std::set<std::string> folders;
  // Folded real paths of files; only exact entries exist.
  std::set<std::string> files;
  // The root is written as its decimal number, so AddKey and keyExists meet on the same folded
  // string whatever the case of the path.
  std::set<std::string> keys;                                // "<root>|<path>", folded
  std::map<std::string, std::string> longNames;              // folded short path -> long path
  // Tried in order, and the first prefix that contains the path wins; Real rewrites only that
  // prefix, so an alias that leads into another alias is not followed further.
  std::vector<std::pair<std::string, std::string>> aliases;  // this prefix reaches that one
  // This is all that Leftover_Decide sees; the containers above reach it only through the
  // callbacks the constructor stores here.
  LeftoverFacts facts;

  // Where a spelling leads.
  std::string Real(const std::string& path) const {
    // With the share alias {"\\\\HOST\\C$", "C:"}, the spelling "\\\\HOST\\C$\\Program Files"
    // becomes "C:\\Program Files"; the joined path goes through Leftover_NormalPath, which gives
    // "" for spellings it refuses.
    for (const auto& alias : aliases)
      if (Leftover_IsInside(path, alias.first))
        return Leftover_NormalPath(alias.second + path.substr(alias.first.size()));
    // No alias contains the path, so the spelling is its own place and is returned without
    // normalizing.
    return path;
  }
  // Used only by the identity callback, to decide whether a spelling names any place at all.
  bool Exists(const std::string& path) const {
    // A path on the way to an alias's spelling, such as the folder that holds a junction, exists
    // even though nothing under it was added.
    for (const auto& alias : aliases)
      if (Leftover_IsInside(alias.first, path)) return true;  // the way to an alias exists
    const std::string real = Fold(Real(path));
    // Any drive root of the form "X:\\" exists, so the rows that reach a root need no folder entry
    // for it.
    if (real.size() == 3 && real[1] == ':') return true;
    // Folders make their ancestors exist: with kSketchpad added, its vendor folder and
    // "C:\\Program Files" exist too.
    for (const std::string& folder : folders)
      if (Leftover_IsInside(folder, real)) return true;
    return files.count(real) > 0;
  }

  // The stored lambdas capture this, so a copy would hand its facts callbacks that read the
  // original's containers; each row therefore builds a fresh Machine.
  Machine(const Machine&) = delete;  // its functions hold `this`
  Machine() {
    // These place lists are the same for every row unless the row itself appends to them or
    // replaces them.
    LeftoverPlaces& places = facts.places;
    // Nothing inside the Windows folder is offered, as the row with a location under system32
    // expects.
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
    // Folders of the user's own files: a location inside one is offered but left unchecked. The
    // library row adds the Pictures folder to this list.
    places.userFiles = {kDesktop, "C:\\users\\bob\\Documents", kDownloads};
    // This program's own folder and its backups folder: neither these nor a folder that holds them
    // is ever offered.
    places.own = {"C:\\Tools\\Reverezaviv", "C:\\Tools\\Reverezaviv\\backups"};
    // Roots where a data folder named after the program, or placed below its publisher, is looked
    // for; such folders are offered unchecked.
    places.dataRoots = {kRoaming, kLocal, "C:\\ProgramData"};
    // Both the per-user and the all-users programs folders are searched for shortcuts.
    places.startMenus = {kUserPrograms, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"};
    // The registry roots to search; keyExists receives one of these numbers.
    facts.roots = {kSourceMachine, kSourceUser};
    // The fields in order are key name, source root, display name, publisher, install location,
    // uninstall string and icon path. All three paths point into kSketchpad, so a row that blanks
    // one still leaves the others as evidence.
    facts.program = {"Aurora Sketchpad",
                     kSourceMachine,
                     "Aurora Sketchpad",
                     "Aurora",
                     kSketchpad,
                     "\"C:\\Program Files\\Aurora\\Sketchpad\\unins.exe\" /x",
                     "C:\\Program Files\\Aurora\\Sketchpad\\s.exe,0"};
    // others[0] is a sibling from the same publisher whose folder sits beside the program's;
    // others[1] is a Windows Installer program with no location and an icon under the Windows
    // folder. Rows address them by these indexes.
    facts.others = {{"Aurora Paint", kSourceMachine, "Aurora Paint", "Aurora",
                     "C:\\Program Files\\Aurora\\Paint", "C:\\Program Files\\Aurora\\Paint\\unins.exe", ""},
                    {"{MSI}", kSourceMachine, "Heron Fonts", "Heron", "", "MsiExec.exe /X{MSI}",
                     "C:\\windows\\Installer\\{MSI}\\h.ico"}};
    // Both program folders exist before any row runs; rows that clear the folders or move the
    // location change this.
    AddFolder(kSketchpad);
    AddFolder("C:\\Program Files\\Aurora\\Paint");
    // Exact lookups after Real, so an alias spelling finds the folder that was added under its
    // target, while a parent of an added folder is not a folder here.
    facts.folderExists = [this](const std::string& p) { return folders.count(Fold(Real(p))) > 0; };
    facts.fileExists = [this](const std::string& p) { return files.count(Fold(Real(p))) > 0; };
    facts.keyExists = [this](int root, const std::string& p) {
      return keys.count(Fold(std::to_string(root) + "|" + p)) > 0;
    };
    // Only "msiexec.exe", in any case, is found on the search path; every other bare name stays
    // unresolved, as "uninstall_bar" does in the command test.
    facts.searchProgram = [](const std::string& name, std::string* path) {
      if (Fold(name) != "msiexec.exe") return false;
      *path = "C:\\windows\\system32\\msiexec.exe";
      return true;
    };
    // Expands only %ProgramFiles%, matched in any case and replaced until none is left. Any other
    // reference, such as %NoSuchFolder%, stays in the text, and the rows about places that cannot
    // be read rely on that.
    facts.system.expand = [](const std::string& text) {
      std::string out = text;
      const std::string variable = "%ProgramFiles%";
      for (std::size_t at; (at = Fold(out).find(Fold(variable))) != std::string::npos;)
        out.replace(at, variable.size(), "C:\\Program Files");
      return out;
    };
    // An unknown spelling returns the empty string, meaning it has no long form.
    facts.system.longName = [this](const std::string& p) {
      const auto found = longNames.find(Fold(p));
      return found == longNames.end() ? std::string() : found->second;
    };
    // A place's identity is the folding of where it leads.
    facts.system.identity = [this](const std::string& p, PlaceId* id) {
      // A spelling that leads nowhere has no identity, so the rules cannot tie it to any other
      // spelling.
      if (!Exists(p)) return false;
      // Static, so the numbers persist across every Machine in the process and one folded real
      // path always gets the same number. A new path gets the map's size before insertion plus
      // one, so the first place ever asked gets 1.
      static std::map<std::string, std::uint64_t> numbers;
      const auto inserted = numbers.emplace(Fold(Real(p)), numbers.size() + 1);
      // Every place sits on one volume, so only the file number tells places apart.
      id->volume = 7;
      id->file = inserted.first->second;
      return true;
    };
  }
  // Stored under the folded real path, so adding through an alias spelling records its target.
  void AddFolder(const std::string& path) { folders.insert(Fold(Real(path))); }
  void AddFile(const std::string& path) { files.insert(Fold(Real(path))); }
  void AddKey(int root, const std::string& path) { keys.insert(Fold(std::to_string(root) + "|" + path)); }
  // Each Start menu file is paired with its shortcut target; an empty target is how the notes.txt
  // row gives a file that is no shortcut of the program.
  void StartMenu(const std::string& path, const std::string& target) {
    facts.startMenuFiles.push_back({path, target});
  }
};

// kChecked means offered and preselected, kUnchecked means offered but not preselected, and
// kAbsent means not offered at all.
enum class Expect { kChecked, kUnchecked, kAbsent };

// One row of kCases: a label for SCOPED_TRACE, a change to the default machine, the text of the
// item to look for, and the outcome expected for it.
struct Case {
  const char* what;
  std::function<void(Machine&)> arrange;
  std::string item;  // as Leftover_ItemText writes it
  Expect expect;
};

// Compares folded texts, so the expected spelling need not match the case of what the rules
// produce; the first match wins.
const LeftoverItem* Find(const std::vector<LeftoverItem>& items, const std::string& text) {
  for (const LeftoverItem& item : items)
    if (Fold(Leftover_ItemText(item)) == Fold(text)) return &item;
  return nullptr;
}

// Points the location and the uninstaller at folder and blanks the icon, so all remaining evidence
// names that one folder; the folder is added so that it exists.
void MoveSketchpadTo(Machine& m, const std::string& folder) {
  m.facts.program.installLocation = folder;
  m.facts.program.uninstallString = "\"" + folder + "\\unins.exe\"";
  m.facts.program.iconPath = "";
  m.AddFolder(folder);
}

// Both links sit in the same Start menu subfolder, so that folder holds two programs' shortcuts
// when both are added.
const char* const kPaintLink =
    "C:\\users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Aurora\\Paint.lnk";
const char* const kSketchLink =
    "C:\\users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Aurora\\Sketchpad.lnk";

constexpr const char* kHost = "C:\\Program Files\\HostApp";

// A plug-in whose uninstaller is its host told what to remove; the host, a Windows Installer program,
// recorded no location.
void HostPlugin(Machine& m) {
  const std::string host = std::string(kHost) + "\\host.exe";
  m.AddFolder(kHost);
  m.AddFile(host);
  // With no location recorded, only the uninstaller and the icon point at a folder, and both point
  // into the host's.
  m.facts.program.installLocation = "";
  m.facts.program.uninstallString = "\"" + host + "\" --remove-plugin foo";
  m.facts.program.iconPath = host + ",0";
  // The host is a Windows Installer entry with no recorded location, so no entry claims kHost
  // through a location.
  m.facts.others.push_back({"{HOST}", kSourceMachine, "Host App", "Host", "", "MsiExec.exe /X{HOST}", ""});
  m.facts.desktopFiles.push_back({"C:\\users\\bob\\Desktop\\Host.lnk", host});
  m.StartMenu(std::string(kUserPrograms) + "\\HostApp\\Host.lnk", host);
  m.facts.appPaths.push_back({kSourceMachine, std::string(kLeftoverAppPathsKey) + "\\host.exe", host});
  m.facts.runValues.push_back({kSourceUser, kLeftoverRunKey, "Host", "\"" + host + "\" /tray"});
}

// Each row starts from a fresh default Machine; the defaults alone yield the install location as a
// checked item, which the first row checks.
const Case kCases[] = {
    // What the evidence ties to the program.
    {"install location", [](Machine&) {}, kSketchpad, Expect::kChecked},
    {"uninstaller's folder when no location was recorded: weak evidence",
     [](Machine& m) { m.facts.program.installLocation = ""; }, kSketchpad, Expect::kUnchecked},
    {"location inside Downloads is listed unchecked",
     [](Machine& m) { MoveSketchpadTo(m, "C:\\users\\bob\\Downloads\\Sketchpad"); },
     "C:\\users\\bob\\Downloads\\Sketchpad", Expect::kUnchecked},
    {"desktop shortcut to the uninstaller of a program whose folder is gone",
     [](Machine& m) {
       // Clearing the folders removes both program folders, so only the link's target still ties
       // it to the program.
       m.folders.clear();
       m.facts.desktopFiles.push_back(
           {"C:\\users\\bob\\Desktop\\Remove.lnk", "C:\\Program Files\\Aurora\\Sketchpad\\unins.exe"});
     },
     "C:\\users\\bob\\Desktop\\Remove.lnk", Expect::kChecked},
    {"Start menu folder left empty",
     [](Machine& m) {
       // Both shortcuts lead into the location, one of them from a subfolder, so the whole folder
       // is offered rather than each link in it.
       m.StartMenu(std::string(kUserPrograms) + "\\Aurora Sketchpad\\Sketchpad.lnk",
                   std::string(kSketchpad) + "\\s.exe");
       m.StartMenu(std::string(kUserPrograms) + "\\Aurora Sketchpad\\Help\\Manual.lnk",
                   std::string(kSketchpad) + "\\m.pdf");
     },
     std::string(kUserPrograms) + "\\Aurora Sketchpad", Expect::kChecked},
    {"own shortcut in a folder shared with another program",
     [](Machine& m) {
       // The program's link is offered on its own because the folder also holds the sibling's
       // link.
       m.StartMenu(kSketchLink, std::string(kSketchpad) + "\\s.exe");
       m.StartMenu(kPaintLink, "C:\\Program Files\\Aurora\\Paint\\p.exe");
     },
     kSketchLink, Expect::kChecked},
    {"uninstall entry its uninstaller left", [](Machine& m) { m.facts.entryKeyExists = true; },
     "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora Sketchpad", Expect::kChecked},
    {"settings key of publisher and name",
     [](Machine& m) { m.AddKey(kSourceUser, "Software\\Aurora\\Aurora Sketchpad"); },
     "HKCU\\Software\\Aurora\\Aurora Sketchpad", Expect::kChecked},
    {"App Paths entry into the folder",
     [](Machine& m) {
       // The App Paths value names a file inside the location, which ties the entry to the
       // program.
       m.facts.appPaths.push_back({kSourceMachine, std::string(kLeftoverAppPathsKey) + "\\s.exe",
                                   std::string(kSketchpad) + "\\s.exe"});
     },
     "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\s.exe", Expect::kChecked},
    {"Run value into the folder",
     [](Machine& m) {
       // The quoted program lies inside the location; the argument after it plays no part.
       m.facts.runValues.push_back(
           {kSourceUser, kLeftoverRunKey, "Sketch", "\"" + std::string(kSketchpad) + "\\tray.exe\" /min"});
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
       // The sibling loses its location and gets an uninstaller inside the program's folder, so
       // that folder now holds another program's file.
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
       // Leftover_NormalPath refuses paths with "..", and the other evidence is blanked, so
       // nothing may lead the rules to the root this path climbs to; the root is added so that it
       // would exist if reached.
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
       m.AddKey(kSourceUser, "Software\\Aurora\\Aurora Sketchpad");
     },
     "HKCU\\Software\\Aurora\\Aurora Sketchpad", Expect::kAbsent},
    {"key named after the program that another publisher's keys live in",
     [](Machine& m) {
       m.facts.program.displayName = "Heron";
       m.AddKey(kSourceMachine, "Software\\Heron");
     },
     "HKLM\\Software\\Heron", Expect::kAbsent},
    {"a shared top-level key",
     [](Machine& m) {
       m.facts.program.displayName = "Classes";
       m.AddKey(kSourceMachine, "Software\\Classes");
     },
     "HKLM\\Software\\Classes", Expect::kAbsent},
    {"Run value of another program",
     [](Machine& m) {
       m.facts.runValues.push_back(
           {kSourceUser, kLeftoverRunKey, "Paint", "C:\\Program Files\\Aurora\\Paint\\p.exe"});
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

    // One place, other spellings: every guard holds whatever the spelling.
    {"location in capitals outside A-Z holding another program's folder",
     [](Machine& m) {
       // The sibling's location uses the same folder name in the other case, so only folding
       // beyond A-Z shows that it lies inside the program's location.
       MoveSketchpadTo(m, "C:\\Program Files\\\xC3\x84RZTEB\xC3\x9CRO");  // ÄRZTEBÜRO
       m.facts.others[0].installLocation = "C:\\Program Files\\\xC3\xA4rzteb\xC3\xBCro\\Praxis";
     },
     "C:\\Program Files\\\xC3\x84RZTEB\xC3\x9CRO", Expect::kAbsent},
    {"uninstaller in a guarded folder spelt in another case (\xC5\x81/\xC5\x82)",
     [](Machine& m) {
       // The guarded folder and the uninstaller's folder differ only in the case of one letter
       // outside A-Z, so folding must make them one place.
       m.facts.places.guarded.push_back("C:\\users\\\xC5\x81ukasz\\AppData\\Local");
       m.facts.program.installLocation = "";
       m.facts.program.iconPath = "";
       m.facts.program.uninstallString = "C:\\users\\\xC5\x82ukasz\\AppData\\Local\\uninst.exe";
       m.AddFolder("C:\\users\\\xC5\x82ukasz\\AppData\\Local");
     },
     "C:\\users\\\xC5\x82ukasz\\AppData\\Local", Expect::kAbsent},
    {"location by short name holding another program's folder",
     [](Machine& m) {
       // Short names resolve one component at a time: the first entry gives the long form of the
       // drive's child, the second works inside that long form, and together they lead to
       // "C:\\Program Files\\ShortVendor", which holds the sibling's folder.
       m.longNames[Fold("C:\\PROG~FBU")] = "C:\\Program Files";
       m.longNames[Fold("C:\\Program Files\\SHOR~LTX")] = "C:\\Program Files\\ShortVendor";
       MoveSketchpadTo(m, "C:\\PROG~FBU\\SHOR~LTX");
       m.AddFolder("C:\\Program Files\\ShortVendor");
       m.facts.others[0].installLocation = "C:\\Program Files\\ShortVendor\\Sibling";
     },
     "C:\\PROG~FBU\\SHOR~LTX", Expect::kAbsent},
    {"location through a junction to the profile",
     [](Machine& m) {
       // The alias makes this location lead to the profile, a guarded place.
       m.aliases.push_back({"C:\\Documents and Settings\\bob", kProfile});
       MoveSketchpadTo(m, "C:\\Documents and Settings\\bob");
     },
     "C:\\Documents and Settings\\bob", Expect::kAbsent},
    {"vendor folder through a share of this machine",
     [](Machine& m) {
       // Through the share, the location leads to the vendor folder that holds both programs.
       m.aliases.push_back({"\\\\HOST\\C$", "C:"});
       MoveSketchpadTo(m, "\\\\HOST\\C$\\Program Files\\Aurora");
     },
     "\\\\HOST\\C$\\Program Files\\Aurora", Expect::kAbsent},
    {"vendor folder through a second drive letter",
     [](Machine& m) {
       // Through the second drive letter, the location leads into Program Files, to a folder that
       // holds both programs.
       m.aliases.push_back({"T:\\", "C:\\Program Files"});
       MoveSketchpadTo(m, "T:\\Aurora");
     },
     "T:\\Aurora", Expect::kAbsent},
    {"another program's location as plain text with an environment reference",
     [](Machine& m) {
       MoveSketchpadTo(m, "C:\\Program Files\\Vendor");
       // expand turns this into "C:\\Program Files\\Vendor\\Bar", which lies inside the program's
       // location, so references must be expanded before comparing.
       m.facts.others[0].installLocation = "%ProgramFiles%\\Vendor\\Bar";
     },
     "C:\\Program Files\\Vendor", Expect::kAbsent},
    {"another program's location with a stray quote",
     [](Machine& m) {
       MoveSketchpadTo(m, "C:\\Program Files\\Vendor");
       // The unbalanced leading quote has to be trimmed before this location can be compared with
       // the program's.
       m.facts.others[0].installLocation = "\"C:\\Program Files\\Vendor\\Bar";
     },
     "C:\\Program Files\\Vendor", Expect::kAbsent},
    {"another program's uninstaller with a \\\\?\\ prefix",
     [](Machine& m) {
       MoveSketchpadTo(m, "C:\\Program Files\\Vendor");
       m.facts.others[0].installLocation = "";
       // The "\\\\?\\" prefix has to be stripped, and the quotes and the argument split off,
       // before this uninstaller can be seen to lie inside the program's location.
       m.facts.others[0].uninstallString = "\"\\\\?\\C:\\Program Files\\Vendor\\Bar\\unins.exe\" /S";
     },
     "C:\\Program Files\\Vendor", Expect::kAbsent},

    // What cannot be read makes the search more careful.
    {"folder named after the publisher of a program whose places cannot be read",
     [](Machine& m) {
       // %NoSuchFolder% stays unexpanded, so the other program's places cannot be read; because it
       // shares the publisher the folder is named after, the folder is offered but not
       // preselected.
       MoveSketchpadTo(m, "C:\\Program Files\\Vendor");
       m.facts.others.push_back(
           {"Bar", kSourceMachine, "Bar", "Vendor", "%NoSuchFolder%\\Vendor\\Bar", "", ""});
     },
     "C:\\Program Files\\Vendor", Expect::kUnchecked},
    {"folder holding one named after a program whose places cannot be read",
     [](Machine& m) {
       MoveSketchpadTo(m, "C:\\Program Files\\Acme");
       m.AddFolder("C:\\Program Files\\Acme\\Bar");
       // "uninstall_bar.exe" is found neither as a file nor by searchProgram, so this program's
       // places are unknown while a folder bearing its name sits inside the location.
       m.facts.others.push_back({"Bar", kSourceMachine, "Bar", "", "", "uninstall_bar.exe", ""});
     },
     "C:\\Program Files\\Acme", Expect::kUnchecked},
    {"key holding one named after a program whose places cannot be read",
     [](Machine& m) {
       // The program's settings key holds a subkey named after another program whose location
       // cannot be expanded.
       m.facts.program.displayName = "Toolbox";
       m.facts.program.publisher = "Acme";
       m.AddKey(kSourceUser, "Software\\Acme\\Toolbox");
       m.AddKey(kSourceUser, "Software\\Acme\\Toolbox\\Hammer");
       m.facts.others.push_back(
           {"Hammer", kSourceMachine, "Hammer", "Acme", "%NoSuchFolder%\\Hammer", "", ""});
     },
     "HKCU\\Software\\Acme\\Toolbox", Expect::kUnchecked},
    {"folder holding one named after an entry that cannot be read",
     [](Machine& m) {
       MoveSketchpadTo(m, "C:\\Program Files\\Acme");
       m.AddFolder("C:\\Program Files\\Acme\\Locked");
       // A default LeftoverProgram with only its key name set and marked unreadable; that key name
       // matches the subfolder added above.
       LeftoverProgram locked;
       locked.keyName = "Locked";
       locked.unreadable = true;
       m.facts.others.push_back(locked);
     },
     "C:\\Program Files\\Acme", Expect::kUnchecked},

    // A host's uninstaller removing a plug-in: nothing of the host is the plug-in's.
    {"host's folder, from the plug-in's uninstaller", HostPlugin, kHost, Expect::kAbsent},
    {"host's desktop shortcut", HostPlugin, "C:\\users\\bob\\Desktop\\Host.lnk", Expect::kAbsent},
    {"host's Start menu folder", HostPlugin, std::string(kUserPrograms) + "\\HostApp", Expect::kAbsent},
    {"host's App Paths entry", HostPlugin,
     "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\host.exe", Expect::kAbsent},
    {"host's Run value", HostPlugin, "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run [Host]",
     Expect::kAbsent},
    {"weak folder holding a file another entry's command names",
     [](Machine& m) {
       // The program's folder is known only through its uninstaller, and the sibling's uninstall
       // command names a file inside it through -f, so the folder is not the program's alone.
       m.facts.program.installLocation = "";
       m.facts.others[0].uninstallString =
           "C:\\windows\\IsUninst.exe -f\"C:\\Program Files\\Aurora\\Sketchpad\\p.isu\"";
     },
     kSketchpad, Expect::kAbsent},
    {"uninstaller's folder among shared components",
     [](Machine& m) {
       // Replaces the shared list outright; the uninstaller lies among shared components, so its
       // folder is not taken as the program's.
       m.facts.places.shared = {"C:\\Program Files\\Common Files"};
       m.facts.program.installLocation = "";
       m.facts.program.iconPath = "";
       m.facts.program.uninstallString =
           "C:\\Program Files\\Common Files\\Setup\\Driver\\idriver.exe "
           "/M{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
       m.AddFolder("C:\\Program Files\\Common Files\\Setup\\Driver");
     },
     "C:\\Program Files\\Common Files\\Setup\\Driver", Expect::kAbsent},
    {"shortcut into the uninstaller's folder: weak evidence",
     [](Machine& m) {
       // With the location blank, the link's target folder is known only through the uninstaller,
       // so the link is offered unchecked.
       m.facts.program.installLocation = "";
       m.facts.desktopFiles.push_back(
           {"C:\\users\\bob\\Desktop\\S.lnk", std::string(kSketchpad) + "\\s.exe"});
     },
     "C:\\users\\bob\\Desktop\\S.lnk", Expect::kUnchecked},
    {"Run value into the uninstaller's folder: weak evidence",
     [](Machine& m) {
       // Likewise the Run value leads only into the uninstaller's folder, so it is offered but not
       // preselected.
       m.facts.program.installLocation = "";
       m.facts.runValues.push_back(
           {kSourceUser, kLeftoverRunKey, "Sketch", std::string(kSketchpad) + "\\tray.exe"});
     },
     "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run [Sketch]", Expect::kUnchecked},
    {"key that bears only the name", [](Machine& m) { m.AddKey(kSourceUser, "Software\\Aurora Sketchpad"); },
     "HKCU\\Software\\Aurora Sketchpad", Expect::kUnchecked},
    {"key that bears only the name, when another program's name begins with it",
     [](Machine& m) {
       // A key bearing only this name could also belong to the other program, whose name begins
       // with it.
       m.facts.program.displayName = "Quill";
       m.facts.others[0].displayName = "Quill Viewer";
       m.AddKey(kSourceMachine, "Software\\Quill");
     },
     "HKLM\\Software\\Quill", Expect::kAbsent},
    {"publisher's own key when the program bears the publisher's name",
     [](Machine& m) {
       // When the program bears its publisher's name, "Software\\<publisher>" is the publisher's
       // own key and holds the program's key, so it is not offered.
       m.facts.program.displayName = "Aurora";
       m.AddKey(kSourceUser, "Software\\Aurora");
       m.AddKey(kSourceUser, "Software\\Aurora\\Aurora");
     },
     "HKCU\\Software\\Aurora", Expect::kAbsent},

    // The system's folders and the user's.
    {"the Recycle Bin", [](Machine& m) { MoveSketchpadTo(m, "D:\\$Recycle.Bin\\S-1-5-21\\$R0A1B2C"); },
     "D:\\$Recycle.Bin\\S-1-5-21\\$R0A1B2C", Expect::kAbsent},
    {"System Volume Information", [](Machine& m) { MoveSketchpadTo(m, "E:\\System Volume Information"); },
     "E:\\System Volume Information", Expect::kAbsent},
    {"the old Windows", [](Machine& m) { MoveSketchpadTo(m, "C:\\Windows.old\\Program Files\\Sketchpad"); },
     "C:\\Windows.old\\Program Files\\Sketchpad", Expect::kAbsent},
    {"a packaged program",
     [](Machine& m) { MoveSketchpadTo(m, "C:\\Program Files\\WindowsApps\\Aurora.Sketchpad_1.0_x86"); },
     "C:\\Program Files\\WindowsApps\\Aurora.Sketchpad_1.0_x86", Expect::kAbsent},
    {"a folder inside a library",
     [](Machine& m) {
       // Adding the library to the user-files list makes a folder inside it offered but unchecked.
       m.facts.places.userFiles.push_back("C:\\users\\bob\\Pictures");
       MoveSketchpadTo(m, "C:\\users\\bob\\Pictures\\Sketchpad");
     },
     "C:\\users\\bob\\Pictures\\Sketchpad", Expect::kUnchecked},
    {"Start menu folder holding a name that cannot be read",
     [](Machine& m) {
       // A name made of question marks stands in the folder beside the program's own link, and the
       // row expects the folder not to be taken whole.
       m.StartMenu(std::string(kUserPrograms) + "\\Sketch\\s.lnk", std::string(kSketchpad) + "\\s.exe");
       m.StartMenu(std::string(kUserPrograms) + "\\Sketch\\???.lnk", std::string(kSketchpad) + "\\s.exe");
     },
     std::string(kUserPrograms) + "\\Sketch", Expect::kAbsent},
    {"Start menu folder holding a subfolder that cannot be read",
     [](Machine& m) {
       m.StartMenu(std::string(kUserPrograms) + "\\Sketch\\s.lnk", std::string(kSketchpad) + "\\s.exe");
       // This entry carries a third field of false, unlike the two-field entries StartMenu adds;
       // the row describes it as a subfolder that cannot be read.
       m.facts.startMenuFiles.push_back({std::string(kUserPrograms) + "\\Sketch\\Locked", "", false});
     },
     std::string(kUserPrograms) + "\\Sketch", Expect::kAbsent},
};

// Runs every row on its own fresh Machine, because rows change the machine and a Machine cannot be
// copied.
TEST(LeftoverRules, TrueLeftoversAndTraps) {
  for (const Case& c : kCases) {
    // Labels every failure in this iteration with the row's description.
    SCOPED_TRACE(c.what);
    Machine machine;
    c.arrange(machine);
    const std::vector<LeftoverItem> items = Leftover_Decide(machine.facts);
    const LeftoverItem* item = Find(items, c.item);
    if (c.expect == Expect::kAbsent) {
      // gtest streams the message only when the expectation fails, which is when item is non-null,
      // so the dereference is reached only then and shows what was offered.
      EXPECT_EQ(nullptr, item) << Leftover_Line(*item);
      continue;
    }
    // ASSERT leaves the whole test, so a missing item stops the remaining rows; the item count
    // helps diagnose which rule dropped it.
    ASSERT_NE(nullptr, item) << items.size() << " items";
    // A present item's preselection must match the row.
    EXPECT_EQ(c.expect == Expect::kChecked, item->checked);
  }
}

// A lone shortcut in its Start menu folder: the folder is offered, and the shortcut inside it is
// not listed again.
TEST(LeftoverRules, StartMenuFolderReplacesTheShortcutsItHolds) {
  Machine machine;
  machine.StartMenu(std::string(kUserPrograms) + "\\Aurora Sketchpad\\Sketchpad.lnk",
                    std::string(kSketchpad) + "\\s.exe");
  const std::vector<LeftoverItem> items = Leftover_Decide(machine.facts);
  EXPECT_EQ(nullptr, Find(items, std::string(kUserPrograms) + "\\Aurora Sketchpad\\Sketchpad.lnk"));
  ASSERT_NE(nullptr, Find(items, std::string(kUserPrograms) + "\\Aurora Sketchpad"));
}

// Leftover_Line joins a mark, a kind, the path and the reason with tabs; "x" marks a checked item,
// and the install location stays checked even when a shortcut into it is also found.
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

// Leftover_NormalPath gives the canonical spelling or "". It drops quotes, blanks outside them and
// a trailing separator, turns slashes into backslashes, collapses doubles, gives a bare drive its
// root and passes high bytes through. Any "." or ".." component, a component ending in a blank or
// dot, a colon or wildcard, or a relative, drive-relative, bare-server or empty path gives "".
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
  // IsInside folds both sides and compares whole components: "C:\\Ab" is not inside "C:\\A", while
  // any path on a drive is inside its root.
  EXPECT_TRUE(Leftover_IsInside("C:\\A\\b", "c:\\a"));
  EXPECT_FALSE(Leftover_IsInside("C:\\Ab", "C:\\A"));
  EXPECT_TRUE(Leftover_IsInside("C:\\A", "C:\\"));
  // "\\\\server\\share" counts as a drive root; a folder below it does not.
  EXPECT_TRUE(Leftover_IsDriveRoot("\\\\srv\\share"));
  EXPECT_FALSE(Leftover_IsDriveRoot("\\\\srv\\share\\a"));
}

TEST(LeftoverRules, InsideComparesFoldingsWhateverTheirByteLengths) {
  // The Kelvin sign (3 bytes) folds to "k" (1 byte); "\xC5\x81" to "\xC5\x82".
  EXPECT_TRUE(Leftover_IsInside("C:\\\xE2\x84\xAA\\x", "c:\\k"));
  // The folded forms differ in byte length from the originals, so containment must compare
  // foldings rather than cut the path at the prefix's byte length.
  EXPECT_TRUE(Leftover_IsInside("C:\\k\\xy", "C:\\\xE2\x84\xAA"));
  EXPECT_FALSE(Leftover_IsInside("C:\\\xE2\x84\xAA", "C:\\k\\xy"));
  EXPECT_TRUE(Leftover_IsInside("C:\\users\\\xC5\x81ukasz\\AppData", "C:\\USERS\\\xC5\x82UKASZ"));
  // The trailing "2" shows that whole components are still compared after folding.
  EXPECT_FALSE(Leftover_IsInside("C:\\users\\\xC5\x81ukasz2", "C:\\users\\\xC5\x82ukasz"));
}

// Leftover_CommandProgram splits an uninstall command into program and arguments using the
// machine's callbacks: an unquoted path with blanks resolves to the file that exists, environment
// references expand, and a bare name is searched for; found says whether the program exists.
TEST(LeftoverRules, CommandProgramIsWhatLaunchingWouldStart) {
  // The Machine serves here only for its callbacks: fileExists, expand and searchProgram.
  Machine m;
  m.AddFile("C:\\Program Files\\A B\\un.exe");
  m.AddFolder("C:\\Program Files\\A B");
  const struct {
    const char* command;
    const char* program;
    const char* arguments;
    bool found;
  } cases[] = {
      {"C:\\Program Files\\A B\\un.exe /S", "C:\\Program Files\\A B\\un.exe", "/S", true},
      {" \"C:\\Program Files\\A B\\un.exe\" --remove-plugin foo", "C:\\Program Files\\A B\\un.exe",
       "--remove-plugin foo", true},
      {"%ProgramFiles%\\A B\\un.exe /x {X}", "C:\\Program Files\\A B\\un.exe", "/x {X}", true},
      {"MsiExec.exe /X{1}", "C:\\windows\\system32\\msiexec.exe", "/X{1}", true},
      // Gone: what the line still names.
      {"\"C:\\x y\\u.exe\" /S", "C:\\x y\\u.exe", "/S", false},
      {"C:\\gone dir\\u.exe /S", "C:\\gone dir\\u.exe", "/S", false},
      {"uninstall_bar /S", "uninstall_bar", "/S", false},
  };
  for (const auto& c : cases) {
    const LeftoverCommand command = Leftover_CommandProgram(c.command, m.facts);
    EXPECT_EQ(c.program, command.program) << c.command;
    EXPECT_EQ(c.arguments, command.arguments) << c.command;
    EXPECT_EQ(c.found, command.found) << c.command;
  }
  // The icon index after the last comma, negative ones included, is cut off; a comma not followed
  // by an index stays part of the path.
  EXPECT_EQ("C:\\a\\i.ico", Leftover_IconFile("C:\\a\\i.ico,-3"));
  EXPECT_EQ("C:\\a,b\\i.ico", Leftover_IconFile("C:\\a,b\\i.ico"));
}

// Leftover_ArgumentsNameOther decides whether an uninstaller's arguments name something else to
// remove, which makes the uninstaller a host rather than the program's own.
TEST(LeftoverRules, ArgumentsNamingSomethingToRemoveMakeTheUninstallerAHost) {
  // "C:\\App" plays the program's own folder, so arguments that name files there do not point at
  // anything else.
  const auto inOwnFolder = [](const std::string& path) { return Leftover_IsInside(path, "C:\\App"); };
  // Plain switches, a braced product code and paths inside C:\App name nothing else; key=value
  // options naming a product, a URL, a path outside C:\App, an answer file under the Windows
  // folder, or braces that hold no code do.
  const struct {
    const char* arguments;
    bool namesOther;
  } cases[] = {
      {"", false},
      {"/S", false},
      {"/SILENT /NORESTART", false},
      {"/x {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", false},
      {"/X{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0} /qn", false},
      {"-runfromtemp -l0x0409 -removeonly", false},
      {"--uninstall --system-level", false},
      {"-f\"C:\\App\\uninst.isu\"", false},
      {"/log=\"C:\\App\\u.log\" 1033", false},
      {"_?=C:\\App", false},
      {"\"C:\\App\\install.log\"", false},
      {"--remove-plugin foo", true},
      {"/key=Foo", true},
      {"--product=Foo", true},
      {"scenario=install productstoremove=Foo.16_en-us", true},
      {"steam://uninstall/123", true},
      {"/f1\"C:\\windows\\setup.iss\"", true},
      {"\"C:\\Other\\install.log\"", true},
      {"/x {not-a-code}", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.namesOther, Leftover_ArgumentsNameOther(c.arguments, inOwnFolder)) << c.arguments;
}

// When two offered places nest, only the outer one is listed, and it keeps its own rule: the data
// folder, not the location inside it, is offered, and left unchecked.
TEST(LeftoverRules, OneItemPerPlaceTheOuterOneOnly) {
  Machine m;
  // Installed into its own data folder, which is also offered (unchecked, as data folders are).
  const std::string data = std::string(kRoaming) + "\\Aurora Sketchpad";
  // The location is a bin folder inside the data folder.
  MoveSketchpadTo(m, data + "\\bin");
  m.AddFolder(data);
  const std::vector<LeftoverItem> items = Leftover_Decide(m.facts);
  EXPECT_EQ(nullptr, Find(items, data + "\\bin"));
  ASSERT_NE(nullptr, Find(items, data));
  EXPECT_FALSE(Find(items, data)->checked);
  // One shortcut met twice, under two spellings (two desktops, one a junction to the other).
  Machine twice;
  // One shortcut under two case spellings; folding gives both the same identity, so only one
  // shortcut item may result.
  twice.facts.desktopFiles.push_back({"C:\\users\\bob\\Desktop\\S.lnk", std::string(kSketchpad) + "\\s.exe"});
  twice.facts.desktopFiles.push_back({"C:\\USERS\\BOB\\Desktop\\s.LNK", std::string(kSketchpad) + "\\s.exe"});
  // Counts items of the shortcut kind among everything decided.
  std::size_t shortcuts = 0;
  for (const LeftoverItem& item : Leftover_Decide(twice.facts))
    shortcuts += item.kind == LeftoverKind::kShortcut;
  EXPECT_EQ(1u, shortcuts);
}

// stillInstalled changes nothing about what is found; it only leaves every item unchecked.
TEST(LeftoverRules, AProgramStillInstalledHasNothingChecked) {
  Machine m;
  m.facts.entryKeyExists = true;
  m.AddKey(kSourceUser, "Software\\Aurora\\Aurora Sketchpad");
  // Baseline with the program's entry key and its settings key present.
  const std::size_t found = Leftover_Decide(m.facts).size();
  m.facts.stillInstalled = true;
  const std::vector<LeftoverItem> items = Leftover_Decide(m.facts);
  EXPECT_EQ(found, items.size()) << "what it would find is still shown";
  ASSERT_FALSE(items.empty());
  for (const LeftoverItem& item : items) EXPECT_FALSE(item.checked) << Leftover_Line(item);
}

// What a trace of the program's entry says was created, and what the search makes of it.
TraceEvidence Traced(TraceRecordKind kind, int root, const std::string& path, const std::string& name = "",
                     TraceEvidenceState state = TraceEvidenceState::kAsLeft) {
  // Every piece of evidence built here names the same trace file, under this program's backups
  // folder.
  TraceEvidence evidence;
  evidence.record.kind = kind;
  evidence.record.root = root;
  evidence.record.path = path;
  evidence.record.name = name;
  evidence.state = state;
  evidence.tracePath = "C:\\Tools\\Reverezaviv\\backups\\traces\\trace0000.txt";
  return evidence;
}

// Trace evidence passes the same guards as found places: as-left items are checked, changed ones
// are offered unchecked with a longer reason, gone ones are not offered, and changed values become
// old-value items to put back.
TEST(LeftoverRules, TracedItemsAreOfferedUnderTheSameRules) {
  constexpr auto kAsLeft = TraceEvidenceState::kAsLeft;
  constexpr auto kChanged = TraceEvidenceState::kChanged;
  constexpr auto kGone = TraceEvidenceState::kGone;
  const std::string settings = std::string(kRoaming) + "\\Sketch Data\\settings.ini";
  struct TraceCase {
    const char* what;
    TraceEvidence evidence;
    std::string item;  // as Leftover_ItemText writes it
    Expect expect;
    const char* why;
  };
  // Returns a copy flagged as written by the program's first run, which only changes the reason
  // text.
  const auto firstRun = [](TraceEvidence e) {
    e.byFirstRun = true;
    return e;
  };
  // Returns a copy flagged as installer bookkeeping, such as Windows Installer's cache and keys,
  // which is never offered.
  const auto bookkeeping = [](TraceEvidence e) {
    e.bookkeeping = true;
    return e;
  };
  const std::vector<TraceCase> cases = {
      {"a file as the installer left it", Traced(TraceRecordKind::kCreatedFile, 0, settings), settings,
       Expect::kChecked, "created by its installer"},
      {"a file written by the first run", firstRun(Traced(TraceRecordKind::kCreatedFile, 0, settings)),
       settings, Expect::kChecked, "created by its first run"},
      {"a file changed since", Traced(TraceRecordKind::kCreatedFile, 0, settings, "", kChanged), settings,
       Expect::kUnchecked, "created by its installer, changed since it was installed"},
      {"a file gone", Traced(TraceRecordKind::kCreatedFile, 0, settings, "", kGone), settings,
       Expect::kAbsent, ""},
      {"a folder", Traced(TraceRecordKind::kCreatedFolder, 0, "C:\\Sketch Plugins"), "C:\\Sketch Plugins",
       Expect::kChecked, "created by its installer"},
      {"a folder holding something untraced",
       Traced(TraceRecordKind::kCreatedFolder, 0, "C:\\Sketch Plugins", "", kChanged), "C:\\Sketch Plugins",
       Expect::kUnchecked, "created by its installer, changed since it was installed"},
      {"a file in the user's documents",
       Traced(TraceRecordKind::kCreatedFile, 0, "C:\\users\\bob\\Documents\\Sketches\\a.skp"),
       "C:\\users\\bob\\Documents\\Sketches\\a.skp", Expect::kUnchecked, "created by its installer"},
      {"Windows Installer's cache", bookkeeping(Traced(TraceRecordKind::kCreatedFile, 0, "C:\\Other\\x.msi")),
       "C:\\Other\\x.msi", Expect::kAbsent, ""},
      {"a system file", Traced(TraceRecordKind::kCreatedFile, 0, "C:\\windows\\system32\\sk.dll"),
       "C:\\windows\\system32\\sk.dll", Expect::kAbsent, ""},
      {"a guarded folder", Traced(TraceRecordKind::kCreatedFolder, 0, "C:\\ProgramData"), "C:\\ProgramData",
       Expect::kAbsent, ""},
      {"a file of another program",
       Traced(TraceRecordKind::kCreatedFile, 0, "C:\\Program Files\\Aurora\\Paint\\p.dll"),
       "C:\\Program Files\\Aurora\\Paint\\p.dll", Expect::kAbsent, ""},
      {"a folder holding another program",
       Traced(TraceRecordKind::kCreatedFolder, 0, "C:\\Program Files\\Aurora"), "C:\\Program Files\\Aurora",
       Expect::kAbsent, ""},
      {"this program's backups", Traced(TraceRecordKind::kCreatedFile, 0, "C:\\Tools\\Reverezaviv\\x.txt"),
       "C:\\Tools\\Reverezaviv\\x.txt", Expect::kAbsent, ""},
      {"a key of its own", Traced(TraceRecordKind::kCreatedKey, kSourceUser, "Software\\Sketch Works"),
       "HKCU\\Software\\Sketch Works", Expect::kChecked, "created by its installer"},
      {"a key changed since",
       Traced(TraceRecordKind::kCreatedKey, kSourceUser, "Software\\Sketch Works", "", kChanged),
       "HKCU\\Software\\Sketch Works", Expect::kUnchecked,
       "created by its installer, changed since it was installed"},
      {"a key gone", Traced(TraceRecordKind::kCreatedKey, kSourceUser, "Software\\Sketch Works", "", kGone),
       "HKCU\\Software\\Sketch Works", Expect::kAbsent, ""},
      {"Windows Installer's keys",
       bookkeeping(
           Traced(TraceRecordKind::kCreatedKey, kSourceMachine, "Software\\Classes\\Installer\\Products\\1")),
       "HKLM\\Software\\Classes\\Installer\\Products\\1", Expect::kAbsent, ""},
      {"a class of the system's",
       Traced(TraceRecordKind::kCreatedKey, kSourceMachine, "Software\\Classes\\.skp"),
       "HKLM\\Software\\Classes\\.skp", Expect::kAbsent, ""},
      {"a key of the system's",
       Traced(TraceRecordKind::kCreatedKey, kSourceMachine,
              "Software\\Microsoft\\Windows\\CurrentVersion\\SideBySide\\Sk"),
       "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SideBySide\\Sk", Expect::kAbsent, ""},
      {"another program's entry",
       Traced(TraceRecordKind::kCreatedKey, kSourceMachine,
              std::string(kUserUninstallKeyPath) + "\\Aurora Paint"),
       std::string("HKLM\\") + kUserUninstallKeyPath + "\\Aurora Paint", Expect::kAbsent, ""},
      {"an App Paths entry",
       Traced(TraceRecordKind::kCreatedKey, kSourceMachine, std::string(kLeftoverAppPathsKey) + "\\sk.exe"),
       std::string("HKLM\\") + kLeftoverAppPathsKey + "\\sk.exe", Expect::kChecked,
       "created by its installer"},
      {"the key that lists programs",
       Traced(TraceRecordKind::kCreatedKey, kSourceUser, "Software\\Microsoft\\Windows\\CurrentVersion"),
       "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion", Expect::kAbsent, ""},
      {"a key outside Software",
       Traced(TraceRecordKind::kCreatedKey, kSourceMachine, "System\\CurrentControlSet\\Services\\Sk"),
       "HKLM\\System\\CurrentControlSet\\Services\\Sk", Expect::kAbsent, ""},
      {"a key named after another program's publisher",
       Traced(TraceRecordKind::kCreatedKey, kSourceMachine, "Software\\Heron"), "HKLM\\Software\\Heron",
       Expect::kAbsent, ""},
      {"a Run value", Traced(TraceRecordKind::kCreatedValue, kSourceUser, kLeftoverRunKey, "Sketch Tray"),
       std::string("HKCU\\") + kLeftoverRunKey + " [Sketch Tray]", Expect::kChecked,
       "created by its installer"},
      {"a value in a key of the system's",
       Traced(TraceRecordKind::kCreatedValue, kSourceMachine,
              "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", "C:\\sk.dll"),
       "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs [C:\\sk.dll]", Expect::kAbsent, ""},
      {"a changed value is offered to be put back, never checked",
       Traced(TraceRecordKind::kChangedValue, kSourceUser, "Software\\Sketch Works", "Theme"),
       "HKCU\\Software\\Sketch Works [Theme]", Expect::kUnchecked,
       "put back the value it had before the install"},
      {"a changed Run value",
       Traced(TraceRecordKind::kChangedValue, kSourceMachine, kLeftoverRunKey, "Sketch Tray"),
       std::string("HKLM\\") + kLeftoverRunKey + " [Sketch Tray]", Expect::kUnchecked,
       "put back the value it had before the install"},
      {"a changed value changed again since",
       Traced(TraceRecordKind::kChangedValue, kSourceUser, "Software\\Sketch Works", "Theme", kChanged),
       "HKCU\\Software\\Sketch Works [Theme]", Expect::kAbsent, ""},
      {"a changed value gone",
       Traced(TraceRecordKind::kChangedValue, kSourceUser, "Software\\Sketch Works", "Theme", kGone),
       "HKCU\\Software\\Sketch Works [Theme]", Expect::kAbsent, ""},
      {"a changed value of Windows Installer's",
       bookkeeping(Traced(TraceRecordKind::kChangedValue, kSourceMachine,
                          "Software\\Classes\\Installer\\Products\\1", "x")),
       "HKLM\\Software\\Classes\\Installer\\Products\\1 [x]", Expect::kAbsent, ""},
      {"a changed value in a key of the system's",
       Traced(TraceRecordKind::kChangedValue, kSourceMachine,
              "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", "C:\\sk.dll"),
       "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs [C:\\sk.dll]", Expect::kAbsent, ""},
      {"a changed value in its own entry (no key every program shares)",
       Traced(TraceRecordKind::kChangedValue, kSourceMachine,
              std::string(kUserUninstallKeyPath) + "\\Aurora Sketchpad", "DisplayVersion"),
       std::string("HKLM\\") + kUserUninstallKeyPath + "\\Aurora Sketchpad [DisplayVersion]", Expect::kAbsent,
       ""},
      {"a changed value in this program's own settings",
       Traced(TraceRecordKind::kChangedValue, kSourceUser, "Software\\Vemo Reverezaviv", "Backups"),
       "HKCU\\Software\\Vemo Reverezaviv [Backups]", Expect::kAbsent, ""},
      {"a changed value in the key of another program still installed",
       Traced(TraceRecordKind::kChangedValue, kSourceUser, "Software\\Aurora\\Aurora Paint", "Theme"),
       "HKCU\\Software\\Aurora\\Aurora Paint [Theme]", Expect::kAbsent, ""},
      {"a changed value in another program's key",
       Traced(TraceRecordKind::kChangedValue, kSourceUser, "Software\\Heron", "Theme"),
       "HKCU\\Software\\Heron [Theme]", Expect::kAbsent, ""},
  };
  // Each case runs on a fresh Machine with its one piece of evidence as the only trace.
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    // The defaults still yield the install location as an item of their own, which Find passes
    // over.
    m.facts.traced = {c.evidence};
    const std::vector<LeftoverItem> items = Leftover_Decide(m.facts);
    const LeftoverItem* item = Find(items, c.item);
    if (c.expect == Expect::kAbsent) {
      // As in the rows above, the message is built only on failure, when item is non-null.
      EXPECT_EQ(nullptr, item) << Leftover_Line(*item);
      continue;
    }
    ASSERT_NE(nullptr, item) << items.size() << " items";
    EXPECT_EQ(c.expect == Expect::kChecked, item->checked);
    // The reason names the trace's verdict, such as "created by its first run" or the
    // changed-since suffix.
    EXPECT_EQ(c.why, item->why);
    // Exactly the changed-value records become old-value items.
    EXPECT_EQ(c.evidence.record.kind == TraceRecordKind::kChangedValue,
              item->kind == LeftoverKind::kOldValue);
  }
}

// An old-value item must carry the value's type and data from before the install, not the current
// ones.
TEST(LeftoverRules, AnOldValueCarriesWhatItHadBeforeTheInstall) {
  Machine m;
  TraceEvidence changed =
      Traced(TraceRecordKind::kChangedValue, kSourceUser, "Software\\Sketch Works", "Theme");
  changed.record.oldType = 1;
  // The length constructor keeps the three NULs a C string would cut off; the item must carry all
  // four bytes.
  changed.record.oldData = std::string("b\0\0\0", 4);
  // The current type and data differ from the old ones, so a mix-up would show.
  changed.record.type = 3;
  changed.record.data = "green";
  m.facts.traced = {changed};
  const std::vector<LeftoverItem> items = Leftover_Decide(m.facts);
  const LeftoverItem* old = Find(items, "HKCU\\Software\\Sketch Works [Theme]");
  ASSERT_NE(nullptr, old);
  EXPECT_EQ(LeftoverKind::kOldValue, old->kind);
  EXPECT_EQ(1u, old->oldType);
  EXPECT_EQ(std::string("b\0\0\0", 4), old->oldData);
  EXPECT_EQ(
      "-\told value\tHKCU\\Software\\Sketch Works [Theme]\tput back the value it had before the install",
      Leftover_Line(*old));
}

// The traces know what the install made and whether it changed since: for the same place their word
// replaces the other rules' (the install location, a settings key found by its name), and no rule takes
// whole a folder holding what changed since, whose traced contents are offered item by item instead.
TEST(LeftoverRules, WhatTheTracesSayOfAPlacePrevailsOverTheOtherRules) {
  // Traces override the other rules for the same place.
  constexpr auto kChanged = TraceEvidenceState::kChanged;
  const std::string data = std::string(kSketchpad) + "\\data";
  const std::string settings = std::string(kSketchpad) + "\\settings.ini";
  const std::string key = "Software\\Aurora\\Aurora Sketchpad";
  Machine m;
  m.AddFolder(data);
  m.AddFile(data + "\\t.txt");
  m.AddFile(settings);
  m.AddKey(kSourceUser, key);
  // Without traces, the install location is checked and the settings key is found by its name.
  const std::vector<LeftoverItem> without = Leftover_Decide(m.facts);
  ASSERT_NE(nullptr, Find(without, kSketchpad));
  ASSERT_TRUE(Find(without, kSketchpad)->checked) << "the install location alone takes the folder";
  ASSERT_NE(nullptr, Find(without, "HKCU\\" + key));

  // The location is traced as changed since, its data subfolder and the file in it as left, a
  // settings file as changed, and the settings key as left.
  m.facts.traced = {Traced(TraceRecordKind::kCreatedFolder, 0, kSketchpad, "", kChanged),
                    Traced(TraceRecordKind::kCreatedFolder, 0, data),
                    Traced(TraceRecordKind::kCreatedFile, 0, data + "\\t.txt"),
                    Traced(TraceRecordKind::kCreatedFile, 0, settings, "", kChanged),
                    Traced(TraceRecordKind::kCreatedKey, kSourceUser, key)};
  std::vector<LeftoverItem> items = Leftover_Decide(m.facts);
  // The changed settings file inside keeps the location from being offered whole.
  EXPECT_EQ(nullptr, Find(items, kSketchpad)) << "it holds a settings file changed since";
  ASSERT_NE(nullptr, Find(items, data));
  EXPECT_TRUE(Find(items, data)->checked);
  EXPECT_EQ("created by its installer", Find(items, data)->why);
  // The file goes with its traced folder.
  EXPECT_EQ(nullptr, Find(items, data + "\\t.txt")) << "it goes with its folder";
  ASSERT_NE(nullptr, Find(items, settings));
  // The changed settings file is offered on its own, unchecked.
  EXPECT_FALSE(Find(items, settings)->checked);
  ASSERT_NE(nullptr, Find(items, "HKCU\\" + key));
  // The traced key's reason replaces the one its name would have given.
  EXPECT_TRUE(Find(items, "HKCU\\" + key)->checked);
  EXPECT_EQ("created by its installer", Find(items, "HKCU\\" + key)->why);

  // A changed folder with nothing traced inside it still offered is offered itself, unchecked.
  m.facts.traced = {Traced(TraceRecordKind::kCreatedFolder, 0, kSketchpad, "", kChanged)};
  // With only the changed location traced, nothing inside it is offered, so the folder itself is,
  // unchecked.
  items = Leftover_Decide(m.facts);
  ASSERT_NE(nullptr, Find(items, kSketchpad));
  EXPECT_FALSE(Find(items, kSketchpad)->checked);
  EXPECT_EQ("created by its installer, changed since it was installed", Find(items, kSketchpad)->why);
}

// Traced items nested inside another traced item go with it, and stillInstalled unchecks traced
// items too.
TEST(LeftoverRules, TracedItemsInsideAnotherGoWithItAndStillInstalledChecksNothing) {
  Machine m;
  m.AddKey(kSourceUser, "Software\\Sketch Works\\Aurora Paint");  // another program's key inside
  m.facts.traced = {Traced(TraceRecordKind::kCreatedFolder, 0, "C:\\Sketch Plugins"),
                    Traced(TraceRecordKind::kCreatedFile, 0, "C:\\Sketch Plugins\\a.dll"),
                    Traced(TraceRecordKind::kCreatedKey, kSourceUser, "Software\\Sketch Works"),
                    Traced(TraceRecordKind::kCreatedKey, kSourceUser, "Software\\Sketch Tools"),
                    Traced(TraceRecordKind::kCreatedValue, kSourceUser, "Software\\Sketch Tools", "Theme")};
  std::vector<LeftoverItem> items = Leftover_Decide(m.facts);
  EXPECT_NE(nullptr, Find(items, "C:\\Sketch Plugins"));
  // The file goes with its traced folder.
  EXPECT_EQ(nullptr, Find(items, "C:\\Sketch Plugins\\a.dll"));
  // The subkey added above makes this traced key hold another program's key, so it is not offered.
  EXPECT_EQ(nullptr, Find(items, "HKCU\\Software\\Sketch Works")) << "holds another program's key";
  EXPECT_NE(nullptr, Find(items, "HKCU\\Software\\Sketch Tools"));
  // The traced value goes with its traced key.
  EXPECT_EQ(nullptr, Find(items, "HKCU\\Software\\Sketch Tools [Theme]"));
  // With stillInstalled the same items appear, but none of them is checked.
  m.facts.stillInstalled = true;
  items = Leftover_Decide(m.facts);
  ASSERT_NE(nullptr, Find(items, "C:\\Sketch Plugins"));
  for (const LeftoverItem& item : items) EXPECT_FALSE(item.checked) << Leftover_Line(item);
}

}  // namespace
