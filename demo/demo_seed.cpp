// Fills a fresh Wine prefix with the demo catalogue that `make run` shows: program folders below
// C:\Program Files with the stand-in programs, their uninstallers and readme files, one uninstall
// entry per program and, where a real installation would leave one, an Add/Remove Programs cache
// record with the installed size and the icon's file. A few entries are leftovers whose uninstaller
// is gone. A few programs are installed for the current user alone (below the user's local
// application data, entry in the user's uninstall key) and a few are 64-bit programs (the machine's
// 64-bit registry view and program folder when demo_seed runs under WOW64, in a 64-bit prefix; the
// machine's key in a 32-bit one); like installers of today they write "EstimatedSize" and no cache
// record. Two programs (Aurora Sketchpad, Granary Recipe Box) declare a quiet uninstall command as
// well, for `Reverezaviv.com /uninstall ... /quiet`. It also sets the program's view and window for the demo,
// and leaves two backups of programs removed earlier for the backup manager. It takes the built programs from
// its own folder and writes the same catalogue every time.
//
// Every name, publisher, address and telephone number below is invented; the web addresses are
// below the example domains.
#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "backup/backup_format.h"
#include "catalogue/uninstall_source_win.h"
#include "demo/demo_entry_win.h"

namespace {

struct Value {
  const char* name;
  const char* data;  // "{dir}" stands for the program's folder
  DWORD type = REG_SZ;
};

constexpr std::int64_t kNoRecord = 0;
constexpr std::int64_t kUnknownSize = -1;
constexpr std::int64_t KB = 1024;
constexpr std::int64_t MB = 1024 * KB;

struct Program {
  const char* keyName;
  const char* folder;       // below the place's program folder; nullptr when nothing is installed
  const char* exe;          // stand-in program copied into the folder, or nullptr
  const char* uninstaller;  // name under which demo_uninstall.exe goes into the folder, or nullptr
  const char* extraFile;    // another file of the build copied along (an icon file), or nullptr
  std::int64_t size;        // installed size (see WriteEntry); kNoRecord for none
  const char* arpIcon;      // icon file named by the cache record ("{dir}" allowed), or nullptr
  std::vector<Value> values;
  DemoPlace place = DemoPlace::Machine;  // which uninstall key, and which program folder
};

// clang-format off
const std::vector<Program> kCatalogue = {
  {"AuroraSketchpad", "Lumenfield Software\\Aurora Sketchpad", "sketchpad.exe", "demo_uninstall.exe", nullptr,
   14 * MB + 612 * KB, "{dir}\\sketchpad.exe",
   {{"DisplayName", "Aurora Sketchpad 2.1"},
    {"UninstallString", "\"{dir}\\demo_uninstall.exe\" /key=AuroraSketchpad"},
    {"QuietUninstallString", "\"{dir}\\demo_uninstall.exe\" /key=AuroraSketchpad /quiet"},
    {"DisplayIcon", "{dir}\\sketchpad.exe,0"},
    {"DisplayVersion", "2.1.0.412"},
    {"Publisher", "Lumenfield Software"},
    {"Contact", "support@lumenfield.example.com"},
    {"HelpTelephone", "1-800-555-0142"},
    {"Comments", "Vector drawing for notes, diagrams and quick sketches."},
    {"HelpLink", "http://www.lumenfield.example.com/support/sketchpad/"},
    {"URLInfoAbout", "http://www.lumenfield.example.com/"},
    {"Readme", "{dir}\\readme.txt"},
    {"InstallLocation", "{dir}"}}},

  {"Cobalt Screen Capture", "Bluefin Creative\\Cobalt Screen Capture", "cobaltcap.exe", "Uninstall.exe",
   nullptr, 2 * MB + 820 * KB, "{dir}\\cobaltcap.exe",
   {{"DisplayName", "Cobalt Screen Capture 3"},
    {"UninstallString", "\"{dir}\\Uninstall.exe\""},
    {"DisplayVersion", "3.0.2"},
    {"Publisher", "Bluefin Creative"},
    {"HelpLink", "http://bluefin.example.net/cobalt/help.html"},
    {"URLInfoAbout", "http://bluefin.example.net/"},
    {"InstallLocation", "{dir}"}}},

  // Installed for the current user alone.
  {"DriftwoodPlayer", "Saltmarsh Media\\Driftwood", "driftwood.exe", "remove.exe", nullptr,
   9 * MB + 300 * KB, nullptr,
   {{"DisplayName", "Driftwood Audio Player 2.3"},
    {"UninstallString", "\"{dir}\\remove.exe\""},
    {"DisplayIcon", "{dir}\\driftwood.exe,0"},
    {"DisplayVersion", "2.3.5"},
    {"Publisher", "Saltmarsh Media"},
    {"Contact", "Saltmarsh Media Customer Care"},
    {"HelpTelephone", "+1 555 0173"},
    {"Comments", "Plays your music collection, internet radio and podcasts."},
    {"URLInfoAbout", "http://www.saltmarsh.example.org/driftwood/"},
    {"Readme", "{dir}\\readme.txt"},
    {"InstallLocation", "{dir}"}},
   DemoPlace::User},

  // A leftover: the toolbar's folder is gone, but its log-driven uninstaller still sits in the
  // Windows folder and names the log it needs.
  {"EmberSearchToolbar", nullptr, nullptr, nullptr, nullptr, 1 * MB + 96 * KB, nullptr,
   {{"DisplayName", "Ember Search Toolbar"},
    {"UninstallString",
     "\"C:\\WINDOWS\\unlog32.exe\" \"C:\\Program Files\\Emberline Media\\Search Toolbar\\install.log\""},
    {"DisplayVersion", "1.0.0.36"},
    {"Publisher", "Emberline Media"},
    {"URLInfoAbout", "http://toolbar.emberline.example.com/"},
    {"InstallLocation", "C:\\Program Files\\Emberline Media\\Search Toolbar"}}},

  {"GranaryRecipeBox", "Hearthside Software\\Granary Recipe Box", "recipes.exe", "demo_uninstall.exe",
   nullptr, 3 * MB + 310 * KB, "{dir}\\recipes.exe",
   {{"DisplayName", "Granary Recipe Box 2006"},
    {"UninstallString", "\"{dir}\\demo_uninstall.exe\" /key=GranaryRecipeBox"},
    {"QuietUninstallString", "\"{dir}\\demo_uninstall.exe\" /key=GranaryRecipeBox /quiet"},
    {"DisplayIcon", "{dir}\\recipes.exe,0"},
    {"DisplayVersion", "2006.1"},
    {"Publisher", "Hearthside Software"},
    {"Contact", "recipes@hearthside.example.com"},
    {"Comments", "Keeps your recipes, shopping lists and weekly menus together."},
    {"HelpLink", "http://www.hearthside.example.com/granary/faq.html"},
    {"Readme", "{dir}\\readme.txt"},
    {"InstallLocation", "{dir}"}}},

  // Its icon comes from an icon file beside the program.
  {"Heron Font Browser", "Foxglove Utilities\\Heron Font Browser", "heron.exe", "uninst.exe", "heron.ico",
   540 * KB, "{dir}\\heron.exe",
   {{"DisplayName", "Heron Font Browser 0.9 beta"},
    {"UninstallString", "\"{dir}\\uninst.exe\""},
    {"DisplayIcon", "{dir}\\heron.ico"},
    {"DisplayVersion", "0.9 beta"},
    {"Publisher", "Foxglove Utilities"},
    {"Comments", "Browse, compare and print the fonts on your computer."},
    {"URLInfoAbout", "http://foxglove.example.org/heron/"},
    {"InstallLocation", "{dir}"}}},

  // Icon from the cache record only; a readme named relative to the install location.
  {"KestrelBackupPro", "Kestrel Data Works\\Backup Pro", "kbackup.exe", "uninst.exe", nullptr,
   6 * MB + 100 * KB, "{dir}\\kbackup.exe",
   {{"DisplayName", "Kestrel Backup Pro 3.5"},
    {"UninstallString", "\"{dir}\\uninst.exe\""},
    {"DisplayVersion", "3.5.1"},
    {"Publisher", "Kestrel Data Works"},
    {"Contact", "Kestrel Data Works Support"},
    {"HelpTelephone", "1-888-555-0119"},
    {"Comments", "Scheduled backups of your documents to a second disk or a network folder."},
    {"HelpLink", "http://support.kestrel.example.com/"},
    {"URLInfoAbout", "http://www.kestrel.example.com/backup-pro/"},
    {"Readme", "readme.txt"},
    {"InstallLocation", "{dir}"}}},

  // A 64-bit program; its uninstaller is told which view its entry is in.
  {"LanternfishMail", "Northgale Systems\\Lanternfish Mail", "lmail.exe", "demo_uninstall.exe", nullptr,
   31 * MB + 410 * KB, nullptr,
   {{"DisplayName", "Lanternfish Mail 5 (64-bit)"},
    {"UninstallString", "\"{dir}\\demo_uninstall.exe\" /key=LanternfishMail /view64"},
    {"DisplayIcon", "{dir}\\lmail.exe,0"},
    {"DisplayVersion", "5.0.1187"},
    {"Publisher", "Northgale Systems"},
    {"Contact", "help@northgale.example.com"},
    {"HelpTelephone", "+44 20 7946 0321"},
    {"Comments", "E-mail, contacts and newsgroups with a junk mail filter."},
    {"HelpLink", "http://www.northgale.example.com/lanternfish/support/"},
    {"URLInfoAbout", "http://www.northgale.example.com/lanternfish/"},
    {"Readme", "{dir}\\readme.txt"},
    {"InstallLocation", "{dir}"}},
   DemoPlace::Machine64},

  {"Marigold Calendar", "Marigold Planning\\Calendar", "marigold.exe", "uninst.exe", nullptr,
   5 * MB + 520 * KB, "{dir}\\marigold.exe",
   {{"DisplayName", "Marigold Calendar 4.2"},
    {"UninstallString", "\"{dir}\\uninst.exe\""},
    {"DisplayIcon", "{dir}\\marigold.exe"},
    {"DisplayVersion", "4.2"},
    {"Publisher", "Marigold Planning Co."},
    {"HelpLink", "http://marigold.example.com/help/"},
    {"InstallLocation", "{dir}"}}},

  // A big game: its cache record holds more than 4 GiB.
  {"MosaicPuzzleDeluxe", "Pebblestone Games\\Mosaic Puzzle Deluxe", "mosaic.exe", "demo_uninstall.exe",
   nullptr, 4 * 1024 * MB + 620 * MB, "{dir}\\mosaic.exe",
   {{"DisplayName", "Mosaic Puzzle Deluxe"},
    {"UninstallString", "\"{dir}\\demo_uninstall.exe\" /key=MosaicPuzzleDeluxe"},
    {"DisplayIcon", "{dir}\\mosaic.exe,0"},
    {"DisplayVersion", "1.2"},
    {"Publisher", "Pebblestone Games"},
    {"Comments", "Three hundred picture puzzles in HD, with music."},
    {"URLInfoAbout", "http://www.pebblestone.example.net/mosaic/"},
    {"Readme", "{dir}\\readme.txt"},
    {"InstallLocation", "{dir}"}}},

  // No icon anywhere in its entry: the list shows the generic program icon.
  {"NimbusPrintHelper", "Nimbus\\Print Helper", "nimbus.exe", "uninst.exe", nullptr, kNoRecord, nullptr,
   {{"DisplayName", "Nimbus Print Helper"},
    {"UninstallString", "\"{dir}\\uninst.exe\""},
    {"Publisher", "Nimbus Peripherals"},
    {"InstallLocation", "{dir}"}}},

  // An installer-database entry of a 64-bit program; its icon is the second one of the program.
  {"{5B8E3F1A-2C47-4D9B-A0E6-7F31C9D28B54}", "Greenbough\\Orchard Budget 2006", "budget.exe", nullptr, nullptr,
   22 * MB + 800 * KB, nullptr,
   {{"DisplayName", "Orchard Budget 2006"},
    {"UninstallString", "MsiExec.exe /X{5B8E3F1A-2C47-4D9B-A0E6-7F31C9D28B54}"},
    {"DisplayIcon", "{dir}\\budget.exe,1"},
    {"DisplayVersion", "6.0.2"},
    {"Publisher", "Greenbough Finance Tools"},
    {"Contact", "Greenbough Customer Service"},
    {"HelpTelephone", "1-877-555-0188"},
    {"Comments", "Household budgets, bank accounts and bills."},
    {"HelpLink", "http://www.greenbough.example.com/support/"},
    {"URLInfoAbout", "http://www.greenbough.example.com/orchard/"},
    {"InstallLocation", "{dir}"}},
   DemoPlace::Machine64},

  // The cache knows its icon but not its size.
  {"Pinecone Chess Trainer", "Pebblestone Games\\Pinecone Chess Trainer", "pchess.exe", "uninst.exe", nullptr,
   kUnknownSize, "{dir}\\pchess.exe",
   {{"DisplayName", "Pinecone Chess Trainer 2.0"},
    {"UninstallString", "\"{dir}\\uninst.exe\""},
    {"DisplayVersion", "2.0"},
    {"Publisher", "Pebblestone Games"},
    {"Comments", "Openings, tactics and endgames, with a coach that explains its moves."},
    {"URLInfoAbout", "http://www.pebblestone.example.net/chess/"},
    {"InstallLocation", "{dir}"}}},

  {"PixelHarbor", "Tidewater Imaging\\PixelHarbor", "pharbor.exe", "uninst.exe", nullptr,
   18 * MB + 700 * KB, "{dir}\\pharbor.exe",
   {{"DisplayName", "PixelHarbor Photo Viewer 4"},
    {"UninstallString", "\"{dir}\\uninst.exe\""},
    {"DisplayVersion", "4.0.1"},
    {"Publisher", "Tidewater Imaging Ltd."},
    {"Contact", "viewer@tidewater.example.org"},
    {"Comments", "Fast viewing, slide shows and simple touch-ups for your photos."},
    {"HelpLink", "http://www.tidewater.example.org/pixelharbor/help/"},
    {"URLInfoAbout", "http://www.tidewater.example.org/"},
    {"Readme", "{dir}\\readme.txt"},
    {"InstallLocation", "{dir}"}}},

  // A leftover: folder and uninstaller gone, command unquoted.
  {"Pocket Weather", nullptr, nullptr, nullptr, nullptr, 700 * KB, nullptr,
   {{"DisplayName", "Pocket Weather 1.0"},
    {"UninstallString", "C:\\Program Files\\Skylark Applets\\Pocket Weather\\remove.exe /uninstall"},
    {"DisplayIcon", "C:\\Program Files\\Skylark Applets\\Pocket Weather\\weather.exe,0"},
    {"DisplayVersion", "1.0"},
    {"Publisher", "Skylark Applets"},
    {"URLInfoAbout", "http://skylark.example.com/weather/"}}},

  // Installed for the current user alone; its uninstaller is told where its entry is.
  {"QuillmarkNotes", "Bramblewood Software\\Quillmark Notes", "quillmark.exe", "uninstall.exe", nullptr,
   3 * MB + 420 * KB, nullptr,
   {{"DisplayName", "Quillmark Notes 3.2"},
    {"UninstallString", "\"{dir}\\uninstall.exe\" /key=QuillmarkNotes /user"},
    {"DisplayIcon", "{dir}\\quillmark.exe,0"},
    {"DisplayVersion", "3.2.0"},
    {"Publisher", "Bramblewood Software"},
    {"Comments", "Notes, outlines and to-do lists with instant search."},
    {"HelpLink", "http://www.bramblewood.example.com/quillmark/help/"},
    {"Readme", "{dir}\\readme.txt"},
    {"InstallLocation", "{dir}"}},
   DemoPlace::User},

  // A leftover: its folder was deleted by hand.
  {"Starling Chat", nullptr, nullptr, nullptr, nullptr, 5 * MB + 200 * KB,
   "C:\\Program Files\\Starling Messaging\\Starling Chat\\starling.exe",
   {{"DisplayName", "Starling Chat 1.4"},
    {"UninstallString", "\"C:\\Program Files\\Starling Messaging\\Starling Chat\\uninstall.exe\""},
    {"DisplayVersion", "1.4.2"},
    {"Publisher", "Starling Messaging Inc."},
    {"HelpLink", "http://www.starling.example.net/help/"},
    {"InstallLocation", "C:\\Program Files\\Starling Messaging\\Starling Chat"}}},

  // Installed for the current user alone.
  {"SundialTimeTracker", "Copperfield Labs\\Sundial", "sundial.exe", "Uninstall.exe", nullptr, 860 * KB,
   nullptr,
   {{"DisplayName", "Sundial Time Tracker 1.7"},
    {"UninstallString", "\"{dir}\\Uninstall.exe\""},
    {"DisplayIcon", "{dir}\\sundial.exe"},
    {"DisplayVersion", "1.7.3"},
    {"Publisher", "Copperfield Labs"},
    {"Contact", "sundial@copperfield.example.com"},
    {"Comments", "Track the time you spend on projects and print timesheets."},
    {"URLInfoAbout", "http://copperfield.example.com/sundial/"},
    {"Readme", "{dir}\\readme.txt"},
    {"InstallLocation", "{dir}"}},
   DemoPlace::User},

  // A 64-bit program.
  {"ThistleDiskCleaner", "Copperfield Labs\\Thistle", "thistle.exe", "uninst.exe", nullptr, 712 * KB, nullptr,
   {{"DisplayName", "Thistle Disk Cleaner 1.5 (x64)"},
    {"UninstallString", "\"{dir}\\uninst.exe\""},
    {"DisplayIcon", "{dir}\\thistle.exe,0"},
    {"DisplayVersion", "1.5.0"},
    {"Publisher", "Copperfield Labs"},
    {"URLInfoAbout", "http://copperfield.example.com/thistle/"},
    {"InstallLocation", "{dir}"}},
   DemoPlace::Machine64},

  // The install location is stored with an environment reference.
  {"TinkerZip", "Foxglove Utilities\\Tinker Zip", "tinkerzip.exe", "uninst.exe", nullptr, 1 * MB + 230 * KB,
   "{dir}\\tinkerzip.exe",
   {{"DisplayName", "Tinker Zip 1.12"},
    {"UninstallString", "\"{dir}\\uninst.exe\""},
    {"DisplayVersion", "1.12"},
    {"Publisher", "Foxglove Utilities"},
    {"Comments", "Packs and unpacks zip archives from the context menu."},
    {"URLInfoAbout", "http://foxglove.example.org/tinkerzip/"},
    {"InstallLocation", "%ProgramFiles%\\Foxglove Utilities\\Tinker Zip", REG_EXPAND_SZ}}},

  // Names in other scripts. The key name, the folder and the uninstaller's command line are Japanese.
  {"木漏れ日ノート", "木漏れ日ソフト\\木漏れ日ノート", "quillmark.exe", "アンインストール.exe", nullptr,
   2 * MB + 64 * KB, nullptr,
   {{"DisplayName", "木漏れ日ノート 1.4"},
    {"UninstallString", "\"{dir}\\アンインストール.exe\" /key=木漏れ日ノート"},
    {"DisplayIcon", "{dir}\\quillmark.exe,0"},
    {"DisplayVersion", "1.4.0"},
    {"Publisher", "木漏れ日ソフト"},
    {"Comments", "縦書きもできるシンプルなメモ帳。"},
    {"Readme", "{dir}\\readme.txt"},
    {"InstallLocation", "{dir}"}}},

  // Written wholly in Cyrillic, key name too: found by the search for "фото".
  {"ФотоСтудия", "Зарница\\Фото Студия", "pharbor.exe", "удалить.exe", nullptr, 9 * MB + 300 * KB, nullptr,
   {{"DisplayName", "Фото Студия Зарница"},
    {"UninstallString", "\"{dir}\\удалить.exe\" /key=ФотоСтудия"},
    {"DisplayIcon", "{dir}\\pharbor.exe,0"},
    {"DisplayVersion", "5.2"},
    {"Publisher", "Зарница"},
    {"InstallLocation", "{dir}"}}},

  // Greek.
  {"FoteinosChartis", "Asterias\\Foteinos Chartis", "driftwood.exe", "uninst.exe", nullptr, 4 * MB, nullptr,
   {{"DisplayName", "Φωτεινός Χάρτης 2.0"},
    {"UninstallString", "\"{dir}\\uninst.exe\""},
    {"DisplayIcon", "{dir}\\driftwood.exe,0"},
    {"DisplayVersion", "2.0.1"},
    {"Publisher", "Αστερίας Λογισμικό"},
    {"InstallLocation", "{dir}"}}},

  // An emoji (three bytes in UTF-8). One beyond the Basic Multilingual Plane, a surrogate pair in UTF-16,
  // Wine's GDI draws as two boxes whatever the fonts, so the demo shows the stopwatch.
  {"PocketMetronome", "Tinywave\\Pocket Metronome", "nimbus.exe", "uninst.exe", nullptr, 320 * KB, nullptr,
   {{"DisplayName", "Pocket Metronome ⏱ 1.1"},
    {"UninstallString", "\"{dir}\\uninst.exe\""},
    {"DisplayIcon", "{dir}\\nimbus.exe,0"},
    {"DisplayVersion", "1.1"},
    {"Publisher", "Tinywave"},
    {"InstallLocation", "{dir}"}}},

  // Installed for one user below a profile folder named with "Ł".
  {"MarszrutaPlanner", "{profiles}\\Łukasz\\AppData\\Local\\Programs\\Marszruta", "sundial.exe",
   "odinstaluj.exe", nullptr, 1 * MB + 900 * KB, nullptr,
   {{"DisplayName", "Marszruta Trip Planner 2.3"},
    {"UninstallString", "\"{dir}\\odinstaluj.exe\" /key=MarszrutaPlanner /user"},
    {"DisplayIcon", "{dir}\\sundial.exe,0"},
    {"DisplayVersion", "2.3"},
    {"Publisher", "Łódka Software"},
    {"InstallLocation", "{dir}"}},
   DemoPlace::User},

  // Its uninstaller takes the entry and leaves the rest behind (see WriteLeftovers): a program to try
  // the leftovers on. It shares the vendor folder with Aurora Sketchpad.
  {"MarlinJournal", "Lumenfield Software\\Marlin Journal", "marlin.exe", "unins000.exe", nullptr, 3 * MB + 96 * KB,
   "{dir}\\marlin.exe",
   {{"DisplayName", "Marlin Journal"},
    {"UninstallString", "\"{dir}\\unins000.exe\" /key=MarlinJournal /leavefiles"},
    {"DisplayIcon", "{dir}\\marlin.exe,0"},
    {"DisplayVersion", "1.4"},
    {"Publisher", "Lumenfield Software"},
    {"Comments", "A diary with tags and pictures. Its uninstaller leaves its folder, shortcut and settings."},
    {"InstallLocation", "{dir}"}}},
};
// clang-format on

// The log-driven uninstaller of the leftover toolbar above: a copy of the demo uninstaller.
constexpr char kLogUninstaller[] = "unlog32.exe";

// The program's folder below the program folder, as its installer names it; run.sh copies the program
// and its console companion there.
constexpr char kProgramFolder[] = "Vemo Reverezaviv 2006";

// The program's own settings for the demo: the details view, where the sizes show, in a window that
// fills most of the 1024x768 desktop.
constexpr char kSettingsKey[] = "Software\\Vemo Reverezaviv\\1.0";
const std::vector<std::pair<const char*, DWORD>> kSettings = {
    {"ViewStyle", 1}, {"WindowX", 16}, {"WindowY", 12}, {"WindowWidth", 992}, {"WindowHeight", 736}};

// Desktop shortcuts for drag-and-uninstall: `make run SHORTCUT="<name>"` starts the program with one
// of them. All but the last belong to a listed program; the last points to a program that is not in
// the list. Names with dots show how the name searched for is cut at the first dot.
struct Shortcut {
  const char* name;    // file name without ".lnk"
  const char* folder;  // below C:\Program Files; nullptr for the Windows folder
  const char* exe;
};
const std::vector<Shortcut> kShortcuts = {
    {"Aurora Sketchpad", "Lumenfield Software\\Aurora Sketchpad", "sketchpad.exe"},
    {"Granary Recipe Box", "Hearthside Software\\Granary Recipe Box", "recipes.exe"},
    {"Heron Font Browser 0.9 beta", "Foxglove Utilities\\Heron Font Browser", "heron.exe"},
    {"Kestrel Backup Pro", "Kestrel Data Works\\Backup Pro", "kbackup.exe"},
    {"木漏れ日ノート", "木漏れ日ソフト\\木漏れ日ノート", "quillmark.exe"},
    {"Notepad", nullptr, "notepad.exe"},
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool Fail(const std::string& what) {
  std::fprintf(stderr, "demo_seed: %s (error %lu)\n", what.c_str(), GetLastError());
  return false;
}

bool MakeFolders(const std::string& path) {
  size_t at = path.find('\\', 3);
  while (true) {
    std::string part = path.substr(0, at);
    if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return Fail("cannot create " + part);
    }
    if (at == std::string::npos) return true;
    at = path.find('\\', at + 1);
  }
}

bool Copy(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), FALSE) ? true : Fail("cannot copy " + from + " to " + to);
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail("cannot write " + path);
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size();
  CloseHandle(file);
  return ok ? true : Fail("cannot write " + path);
}

const char* Find(const Program& program, const char* name) {
  for (const Value& v : program.values) {
    if (lstrcmpiA(v.name, name) == 0) return v.data;
  }
  return nullptr;
}

std::string Readme(const Program& program) {
  std::string text = std::string(Find(program, "DisplayName")) + "\r\n";
  if (const char* publisher = Find(program, "Publisher")) text += std::string("by ") + publisher + "\r\n";
  text += "\r\n";
  if (const char* comments = Find(program, "Comments")) text += std::string(comments) + "\r\n\r\n";
  text +=
      "This program belongs to the demo catalogue of Vemo Reverezaviv 2006. Try the uninstall wizard on "
      "it,\r\n"
      "delete its entry from the list with a backup, or open its support links.\r\n";
  if (const char* link = Find(program, "URLInfoAbout")) text += std::string("\r\nMore: ") + link + "\r\n";
  return text;
}

// The record that the Add/Remove Programs cache keeps per program: a size word and a flag word, the
// installed size (signed 64-bit), the last use and a use count, then the icon's file as UTF-16.
std::string ArpRecord(std::int64_t size, const std::string& iconPath) {
  constexpr size_t kRecordSize = 552;
  constexpr size_t kPathOffset = 28;
  constexpr std::uint64_t kLastUsed = 127867680000000000ULL;  // 2006-03-14
  std::string record(kRecordSize, '\0');
  auto put = [&record](size_t offset, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(0, kRecordSize, 4);
  put(4, iconPath.empty() ? 0 : 1, 4);
  put(8, static_cast<std::uint64_t>(size), 8);
  put(16, kLastUsed, 8);
  put(24, 3, 4);
  std::wstring wide(iconPath.size() + 1, L'\0');
  int units = MultiByteToWideChar(CP_ACP, 0, iconPath.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  for (int i = 0; i < units && kPathOffset + 2 * i + 1 < kRecordSize; ++i) {
    put(kPathOffset + 2 * i, static_cast<std::uint16_t>(wide[i]), 2);
  }
  return record;
}

bool SetValue(HKEY key, const char* name, DWORD type, const std::string& data) {
  LONG status = RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                               static_cast<DWORD>(data.size() + 1));
  return status == ERROR_SUCCESS ? true : Fail(std::string("cannot set ") + name);
}

// The entry in its place's uninstall key (in that key's registry view).
bool WriteEntry(const Program& program, const std::string& dir) {
  const int source = DemoPlace_Source(program.place);
  std::string path = std::string(UninstallSource_Path(source)) + "\\" + program.keyName;
  HKEY uninstall;
  if (UninstallSource_CreateKey(source, KEY_WRITE, &uninstall) != ERROR_SUCCESS)
    return Fail("cannot create " + path);
  HKEY key;
  LONG created = RegCreateKeyExA(uninstall, program.keyName, 0, nullptr, 0,
                                 KEY_WRITE | UninstallSource_View(source), nullptr, &key, nullptr);
  RegCloseKey(uninstall);
  if (created != ERROR_SUCCESS) return Fail("cannot create " + path);
  bool ok = true;
  for (const Value& v : program.values)
    ok = SetValue(key, v.name, v.type, Replace(v.data, "{dir}", dir)) && ok;
  if (program.place != DemoPlace::Machine && program.size > 0) {
    // Installers of today give the size themselves, in kilobytes.
    const DWORD kilobytes = static_cast<DWORD>(program.size / KB);
    ok = (RegSetValueExA(key, "EstimatedSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kilobytes),
                         sizeof(kilobytes)) == ERROR_SUCCESS ||
          Fail("cannot set EstimatedSize of " + std::string(program.keyName))) &&
         ok;
  }
  RegCloseKey(key);
  if (!ok || program.size == kNoRecord || program.place != DemoPlace::Machine) return ok;

  path = std::string(kDemoArpCacheKey) + "\\" + program.keyName;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return Fail("cannot create " + path);
  }
  std::string record = ArpRecord(program.size, program.arpIcon ? Replace(program.arpIcon, "{dir}", dir) : "");
  ok = RegSetValueExA(key, "SlowInfoCache", 0, REG_BINARY, reinterpret_cast<const BYTE*>(record.data()),
                      static_cast<DWORD>(record.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok ? true : Fail("cannot write the cache record of " + std::string(program.keyName));
}

// The folders that programs of each place are installed below.
struct ProgramFolders {
  std::string machine;    // %ProgramFiles%
  std::string machine64;  // the 64-bit program folder under WOW64, else the same as machine
  std::string user;       // the user's local application data\Programs
  std::string profiles;   // the folder of the users' profiles: "{profiles}" at the start of a folder
  const std::string& Of(DemoPlace place) const {
    return place == DemoPlace::User ? user : place == DemoPlace::Machine64 ? machine64 : machine;
  }
};

std::string Environment(const char* name, const std::string& otherwise) {
  char value[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableA(name, value, MAX_PATH);
  return (n > 0 && n < MAX_PATH) ? value : otherwise;
}

std::string FolderOf(const Program& program, const ProgramFolders& folders) {
  if (!program.folder) return "";
  const std::string folder = program.folder;
  const std::string profiles = "{profiles}";
  if (folder.compare(0, profiles.size(), profiles) == 0)
    return folders.profiles + folder.substr(profiles.size());
  return folders.Of(program.place) + "\\" + folder;
}

bool Install(const Program& program, const std::string& build, const ProgramFolders& folders) {
  std::string dir = FolderOf(program, folders);
  if (program.folder) {
    if (!MakeFolders(dir)) return false;
    if (program.exe && !Copy(build + "\\" + program.exe, dir + "\\" + program.exe)) return false;
    if (program.uninstaller && !Copy(build + "\\demo_uninstall.exe", dir + "\\" + program.uninstaller)) {
      return false;
    }
    if (program.extraFile && !Copy(build + "\\" + program.extraFile, dir + "\\" + program.extraFile))
      return false;
    if (Find(program, "Readme") && !WriteTextFile(dir + "\\readme.txt", Readme(program))) return false;
  }
  return WriteEntry(program, dir);
}

bool WriteSettings() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return Fail(std::string("cannot create ") + kSettingsKey);
  }
  bool ok = true;
  for (const auto& setting : kSettings) {
    ok = RegSetValueExA(key, setting.first, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&setting.second),
                        sizeof(DWORD)) == ERROR_SUCCESS &&
         ok;
  }
  RegCloseKey(key);
  return ok ? true : Fail("cannot write the settings");
}

// Programs removed from the list earlier with a backup, so the backup manager (Ctrl+B) has something
// to restore: backup files as the program writes them, in the backup folder beside its copy in the
// prefix. Restored, they show up as leftovers whose uninstaller is gone.
struct RemovedProgram {
  const char* keyName;
  std::vector<std::pair<const char*, const char*>> values;
};

const std::vector<RemovedProgram> kRemovedWithBackup = {
    {"HarborlightTides",
     {{"DisplayName", "Harborlight Tide Tables 2.0"},
      {"UninstallString", "\"C:\\Program Files\\Harborlight\\Tide Tables\\uninstall.exe\""},
      {"DisplayVersion", "2.0.4"},
      {"Publisher", "Harborlight Charts"},
      {"URLInfoAbout", "http://harborlight.example.org/tides/"}}},
    {"Wrenfield Recipe Box",
     {{"DisplayName", "Wrenfield Recipe Box 1.1"},
      {"UninstallString", "C:\\Program Files\\Wrenfield\\Recipe Box\\unwise.exe /u"},
      {"DisplayVersion", "1.1"},
      {"Publisher", "Wrenfield Home Software"},
      {"Comments", "Recipes, shopping lists and a weekly meal planner."}}},
};

bool WriteBackups(const std::string& backupDir) {
  if (!MakeFolders(backupDir)) return false;
  for (size_t i = 0; i < kRemovedWithBackup.size(); ++i) {
    const RemovedProgram& program = kRemovedWithBackup[i];
    BackupContents contents;
    contents.root.name = program.keyName;
    for (const auto& value : program.values)
      contents.root.values.push_back({value.first, REG_SZ, std::string(value.second) + '\0'});
    contents.infotags.push_back({kApplicationNameTag, std::string(program.values.front().second) + '\0'});
    std::string bytes;
    if (BackupFormat_Encode(contents, &bytes) != BackupError::None) return Fail("cannot encode a backup");
    if (!WriteTextFile(backupDir + "\\" + Backup_FileName(static_cast<unsigned>(i)), bytes)) return false;
  }
  return true;
}

bool WriteShortcut(const std::string& link, const std::string& target, const std::string& folder) {
  IShellLinkA* shellLink = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shellLink))))
    return false;
  bool saved = false;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->SetPath(target.c_str())) &&
      SUCCEEDED(shellLink->SetWorkingDirectory(folder.c_str())) &&
      SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    WCHAR wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH))
      saved = SUCCEEDED(file->Save(wide, TRUE));
    file->Release();
  }
  shellLink->Release();
  return saved;
}

bool WriteShortcuts(const std::string& programFiles, const std::string& windows) {
  char desktop[MAX_PATH] = {};
  if (FAILED(
          SHGetFolderPathA(nullptr, CSIDL_COMMON_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, nullptr, 0, desktop)))
    return Fail("cannot find the common desktop");
  const bool com = SUCCEEDED(CoInitialize(nullptr));
  bool ok = true;
  for (const Shortcut& shortcut : kShortcuts) {
    const std::string folder = shortcut.folder ? programFiles + "\\" + shortcut.folder : windows;
    const std::string link = std::string(desktop) + "\\" + shortcut.name + ".lnk";
    if (!WriteShortcut(link, folder + "\\" + shortcut.exe, folder)) ok = Fail("cannot write " + link);
  }
  if (com) CoUninitialize();
  return ok;
}

// Readme files open in Notepad, as on Windows: the fresh prefix knows the "txtfile" type and how to
// open it, but does not give ".txt" that type.
bool AssociateTextFiles() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.txt", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return Fail("cannot create the .txt file type");
  }
  bool ok = SetValue(key, "", REG_SZ, "txtfile");
  RegCloseKey(key);
  const char* command = "Software\\Classes\\txtfile\\shell\\open\\command";
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, command, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    return ok;
  }
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, command, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return Fail("cannot create the txtfile open command");
  }
  ok = SetValue(key, "", REG_SZ, "notepad.exe \"%1\"") && ok;
  RegCloseKey(key);
  return ok;
}

// What Marlin Journal's careless uninstaller leaves behind: its settings file, its Start menu folder and
// its settings key.
bool WriteLeftovers(const std::string& programFiles) {
  const std::string folder = programFiles + "\\Lumenfield Software\\Marlin Journal";
  bool ok = WriteTextFile(folder + "\\settings.ini", "[Journal]\r\nLastEntry=2006-05-14\r\nFont=Tahoma\r\n");
  char programs[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_PROGRAMS | CSIDL_FLAG_CREATE, nullptr, 0, programs)))
    return Fail("cannot find the common Start menu");
  const std::string menu = std::string(programs) + "\\Marlin Journal";
  const bool com = SUCCEEDED(CoInitialize(nullptr));
  ok = MakeFolders(menu) && ok;
  if (!WriteShortcut(menu + "\\Marlin Journal.lnk", folder + "\\marlin.exe", folder))
    ok = Fail("cannot write the Marlin Journal shortcut");
  if (com) CoUninitialize();
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Lumenfield Software\\Marlin Journal", 0, nullptr, 0,
                      KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return Fail("cannot create the Marlin Journal settings key");
  ok = SetValue(key, "LastJournal", REG_SZ, "My Journal") && ok;
  RegCloseKey(key);
  return ok;
}

}  // namespace

int main() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string build = DemoEntry_FolderOf(self);

  ProgramFolders folders;
  folders.machine = Environment("ProgramFiles", "C:\\Program Files");
  // A 32-bit process under WOW64 is given the 32-bit program folder as ProgramFiles.
  folders.machine64 = DemoPlace_Source(DemoPlace::Machine64) == kSourceMachine64
                          ? Environment("ProgramW6432", folders.machine)
                          : folders.machine;
  char localAppData[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, localAppData))) {
    Fail("cannot find the local application data folder");
    return 1;
  }
  folders.user = std::string(localAppData) + "\\Programs";
  char profile[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROFILE, nullptr, 0, profile))) {
    Fail("cannot find the user's profile folder");
    return 1;
  }
  folders.profiles = DemoEntry_FolderOf(profile);

  char windows[MAX_PATH] = {};
  DWORD n = GetWindowsDirectoryA(windows, MAX_PATH);
  std::string windowsDir = (n > 0 && n < MAX_PATH) ? windows : "C:\\windows";

  bool ok = Copy(build + "\\demo_uninstall.exe", windowsDir + "\\" + kLogUninstaller);
  int inPlace[kUninstallSourceCount] = {};
  for (const Program& program : kCatalogue) {
    ok = Install(program, build, folders) && ok;
    ++inPlace[DemoPlace_Source(program.place)];
  }
  ok = WriteSettings() && ok;
  ok = WriteBackups(folders.machine + "\\" + kProgramFolder + "\\backups") && ok;
  ok = WriteShortcuts(folders.machine, windowsDir) && ok;
  ok = WriteLeftovers(folders.machine) && ok;
  ok = AssociateTextFiles() && ok;
  std::printf(
      "demo_seed: %d programs in the machine's uninstall key, %d in its 64-bit view, %d in the user's%s\n",
      inPlace[kSourceMachine], inPlace[kSourceMachine64], inPlace[kSourceUser], ok ? "" : " (with errors)");
  return ok ? 0 : 1;
}
