#include "workflows/leftover_rules.h"

#include <algorithm>
#include <map>
#include <set>

#include "catalogue/case_fold.h"
#include "catalogue/text_rules.h"

namespace {

// Names are trimmed of ASCII white space only: bytes above 127 belong to a name (the last byte of
// "Caf\xC3\xA9" is its "é"), and control bytes are no white space a name may lose.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string Folded(std::string_view text) { return CaseFold_Utf8(text); }

// Top-level keys below Software that hold the system's or every program's settings: a program
// named like one of them must never take it with it.
constexpr const char* kSharedSoftwareKeys[] = {"Classes",  "Clients",         "Microsoft",
                                               "Policies", "Wow6432Node",     "RegisteredApplications",
                                               "Wine",     "Vemo Reverezaviv"};

// Folders of the system that any drive may hold at its root: never offered, nor anything in them.
constexpr const char* kSystemRootFolders[] = {"$Recycle.Bin", "RECYCLER", "RECYCLED",
                                              "System Volume Information", "Windows.old"};
// Wherever it lies (Program Files, the local application data), a folder of this name holds the
// system's packaged programs or their start-up aliases.
constexpr const char* kSystemFolderName = "WindowsApps";

// How much an item's tie to the program proves.
enum class Tie { kNone, kWeak, kStrong };

// One place as the rules meet it: the spelling it is shown and moved by, and the one it is compared by.
struct Spot {
  std::string readable;
  std::string canonical;
  bool empty() const { return canonical.empty(); }
};

struct UnresolvedName {
  std::string name;  // trimmed
  std::string folded;
};

// The facts with every place made canonical once: the machine's places, and the places of the other
// registered programs (an offered path may hold none of `places` and lie in none of `folders`).
struct Context {
  const LeftoverFacts& facts;
  PlaceCanon canon;
  std::vector<std::string> windows, guarded, userFiles, shared, own, startMenus;
  std::vector<std::string> places;
  std::vector<std::string> folders;
  std::set<std::string> otherNames;       // display names, folded
  std::set<std::string> otherPublishers;  // folded
  // Names of other entries whose places could not be read: what bears them never starts checked.
  std::vector<UnresolvedName> unresolved;
};

Spot MakeSpot(Context& context, std::string_view text, bool isFile) {
  Spot spot;
  spot.readable = Place_Readable(text, context.facts.system.expand);
  spot.canonical = context.canon.Canonical(spot.readable, isFile);
  return spot;
}

std::string CanonOf(Context& context, std::string_view text, bool isFile = false) {
  return MakeSpot(context, text, isFile).canonical;
}

Spot ParentOf(Context& context, const Spot& spot) {
  Spot parent;
  parent.readable = Place_Parent(spot.readable);
  parent.canonical = context.canon.Canonical(parent.readable);
  return parent;
}

std::vector<std::string> CanonAll(Context& context, const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& path : paths) {
    std::string canonical = CanonOf(context, path);
    if (!canonical.empty()) out.push_back(std::move(canonical));
  }
  return out;
}

bool InsideAny(const std::string& path, const std::vector<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& folder) { return Place_IsInside(path, folder); });
}

std::string LastStep(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The steps of a normal path below its root ("X:\" or "\\server\share").
std::vector<std::string_view> StepsBelowRoot(std::string_view path) {
  std::size_t at;
  if (path.size() >= 3 && path[1] == ':') {
    at = 3;
  } else {
    const std::size_t server = path.find('\\', 2);
    const std::size_t share = server == std::string_view::npos ? server : path.find('\\', server + 1);
    if (share == std::string_view::npos) return {};
    at = share + 1;
  }
  std::vector<std::string_view> steps;
  while (at < path.size()) {
    std::size_t end = path.find('\\', at);
    if (end == std::string_view::npos) end = path.size();
    steps.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return steps;
}

bool IsSystemPath(std::string_view path) {
  const std::vector<std::string_view> steps = StepsBelowRoot(path);
  if (steps.empty()) return false;
  for (const char* name : kSystemRootFolders)
    if (CaseFold_Equal(steps.front(), name)) return true;
  return std::any_of(steps.begin(), steps.end(),
                     [](std::string_view step) { return CaseFold_Equal(step, kSystemFolderName); });
}

// Whether a file-system place may be offered at all: never a drive root or a system folder, never in
// or holding the Windows folder or this program's, never holding a guarded folder or another
// program's file, never inside another program's folder.
bool MayOffer(const Context& context, const std::string& canonical, const std::string& readable = "") {
  if (canonical.empty() || Place_IsDriveRoot(canonical) || IsSystemPath(canonical)) return false;
  // Another spelling (a second drive letter) may make a drive root look like a folder, or the reverse.
  if (!readable.empty() && (Place_IsDriveRoot(readable) || IsSystemPath(readable))) return false;
  for (const std::string& folder : context.windows)
    if (Place_IsInside(canonical, folder) || Place_IsInside(folder, canonical)) return false;
  for (const std::string& folder : context.guarded)
    if (Place_IsInside(folder, canonical)) return false;
  for (const std::string& folder : context.own)
    if (Place_IsInside(canonical, folder) || Place_IsInside(folder, canonical)) return false;
  for (const std::string& place : context.places)
    if (Place_IsInside(place, canonical)) return false;
  for (const std::string& folder : context.folders)
    if (Place_IsInside(canonical, folder)) return false;
  return true;
}

bool MayOffer(const Context& context, const Spot& spot) {
  return MayOffer(context, spot.canonical, spot.readable);
}

// A command line's arguments cut as programs read them: blanks separate, double quotes group and
// are dropped ("-f\"C:\A B\u.isu\"" is one argument, -fC:\A B\u.isu).
std::vector<std::string> SplitArguments(std::string_view line) {
  std::vector<std::string> arguments;
  std::string current;
  bool inQuotes = false, any = false;
  for (char c : line) {
    if (c == '"') {
      inQuotes = !inQuotes;
      any = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (any) arguments.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) arguments.push_back(current);
  return arguments;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsGuid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != '-' : !IsHex(text[i])) return false;
  }
  return true;
}

bool IsNumber(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return std::all_of(text.begin() + 2, text.end(), IsHex);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSwitchName(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '?';
  });
}

// Where an absolute path starts in text ("C:\", "C:/" or "\\"), npos when nowhere.
std::size_t AbsolutePathStart(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\\' && text[i + 1] == '\\') return i;
    const bool letter = (text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z');
    if (letter && i + 2 < text.size() && text[i + 1] == ':' && (text[i + 2] == '\\' || text[i + 2] == '/'))
      return i;
  }
  return std::string_view::npos;
}

// The absolute paths a command's arguments name, alone or as a switch's value.
std::vector<std::string> ArgumentPaths(std::string_view arguments) {
  std::vector<std::string> paths;
  for (const std::string& argument : SplitArguments(arguments)) {
    const std::size_t at = AbsolutePathStart(argument);
    if (at != std::string::npos) paths.push_back(argument.substr(at));
  }
  return paths;
}

LeftoverItem FileItem(LeftoverKind kind, std::string path, std::string why, bool checked) {
  LeftoverItem item;
  item.kind = kind;
  item.path = std::move(path);
  item.why = std::move(why);
  item.checked = checked;
  return item;
}

LeftoverItem RegistryItem(LeftoverKind kind, int root, std::string path, std::string valueName,
                          std::string why, bool checked) {
  LeftoverItem item;
  item.kind = kind;
  item.root = root;
  item.path = std::move(path);
  item.valueName = std::move(valueName);
  item.why = std::move(why);
  item.checked = checked;
  return item;
}

Context MakeContext(const LeftoverFacts& facts) {
  Context context{facts, PlaceCanon(facts.system), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  // The machine's own places first: their spellings are the ones every other spelling becomes.
  context.windows = CanonAll(context, facts.places.windows);
  context.guarded = CanonAll(context, facts.places.guarded);
  context.userFiles = CanonAll(context, facts.places.userFiles);
  context.shared = CanonAll(context, facts.places.shared);
  context.own = CanonAll(context, facts.places.own);
  context.startMenus = CanonAll(context, facts.places.startMenus);
  for (const LeftoverProgram& other : facts.others) {
    bool unresolved = other.unreadable;
    const auto addFolder = [&](const std::string& folder) {
      if (!folder.empty()) context.folders.push_back(folder);
    };
    if (!Trim(other.installLocation).empty()) {
      const std::string location = CanonOf(context, other.installLocation);
      unresolved = unresolved || location.empty();
      if (!location.empty()) context.places.push_back(location);
      addFolder(location);
    }
    if (!Trim(other.uninstallString).empty()) {
      const LeftoverCommand command = Leftover_CommandProgram(other.uninstallString, facts);
      const std::string uninstaller = CanonOf(context, command.program, true);
      unresolved = unresolved || uninstaller.empty();
      if (!uninstaller.empty()) context.places.push_back(uninstaller);
      addFolder(Place_Parent(uninstaller));
      // Logs and scripts an uninstaller is handed are the other program's files too.
      for (const std::string& path : ArgumentPaths(command.arguments)) {
        const std::string file = CanonOf(context, path, true);
        if (!file.empty()) context.places.push_back(file);
      }
    }
    if (!Trim(other.iconPath).empty()) {
      const std::string icon = CanonOf(context, Leftover_IconFile(other.iconPath), true);
      unresolved = unresolved || icon.empty();
      if (!icon.empty()) context.places.push_back(icon);
      addFolder(Place_Parent(icon));
    }
    context.otherNames.insert(Folded(Trim(other.displayName)));
    context.otherPublishers.insert(Folded(Trim(other.publisher)));
    if (!unresolved) continue;
    for (const std::string* name : {&other.displayName, &other.publisher, &other.keyName}) {
      if (name == &other.keyName && !other.unreadable) continue;
      const std::string trimmed(Trim(*name));
      if (Leftover_IsPlainName(trimmed)) context.unresolved.push_back({trimmed, Folded(trimmed)});
    }
  }
  return context;
}

// A registry key may go only when it holds none of the keys that list other programs.
bool MayOfferKey(const std::string& keyPath) {
  for (const char* shared : {kUserUninstallKeyPath, kLeftoverAppPathsKey, kLeftoverRunKey})
    if (Place_IsInside(shared, keyPath)) return false;
  return true;
}

// Whether a key below Software lies in one of the keys the system or every program shares.
bool InSharedSoftwareKey(const std::string& keyPath) {
  const std::size_t end = keyPath.find('\\', 9);
  const std::string top = keyPath.substr(9, end == std::string::npos ? std::string::npos : end - 9);
  return std::any_of(std::begin(kSharedSoftwareKeys), std::end(kSharedSoftwareKeys),
                     [&](const char* shared) { return CaseFold_Equal(top, shared); });
}

// Whether an offered item lies in another offered item (or is the same place, listed again).
bool Holds(Context& context, const LeftoverItem& outer, const LeftoverItem& inner) {
  if (Leftover_IsRegistry(outer) != Leftover_IsRegistry(inner)) return false;
  if (!Leftover_IsRegistry(outer))
    return Place_IsInside(CanonOf(context, inner.path), CanonOf(context, outer.path));
  if (outer.root != inner.root) return false;
  if (outer.kind == LeftoverKind::kKey) return Place_IsInside(inner.path, outer.path);
  return inner.kind == LeftoverKind::kValue && CaseFold_Equal(inner.path, outer.path) &&
         CaseFold_Equal(inner.valueName, outer.valueName);
}

// Whether a key a trace says the program's installer created may be offered: a plain key below
// Software, not a key the system or every program shares (only the entry's own uninstall key and an
// App Paths entry are taken from there), holding none of the keys that list programs, and bearing no
// other program's name or publisher, nor holding a key named after one.
bool MayOfferTracedKey(Context& context, int root, const std::string& keyPath) {
  LeftoverItem probe = RegistryItem(LeftoverKind::kKey, root, keyPath, "", "", false);
  if (!Leftover_IsRestorablePlace(probe) || !MayOfferKey(keyPath)) return false;
  if (InSharedSoftwareKey(keyPath)) {
    const LeftoverProgram& program = context.facts.program;
    const bool ownEntry =
        Leftover_IsPlainName(program.keyName) &&
        Leftover_SamePath(keyPath, std::string(kUserUninstallKeyPath) + "\\" + program.keyName);
    const bool appPath = Leftover_SamePath(Place_Parent(keyPath), kLeftoverAppPathsKey);
    if (!ownEntry && !appPath) return false;
  }
  const std::string last = Folded(LastStep(keyPath));
  if (context.otherNames.count(last) || context.otherPublishers.count(last)) return false;
  for (const LeftoverProgram& other : context.facts.others)
    for (const std::string* name : {&other.displayName, &other.publisher}) {
      const std::string trimmed(Trim(*name));
      if (Leftover_IsPlainName(trimmed) && context.facts.keyExists &&
          context.facts.keyExists(root, keyPath + "\\" + trimmed))
        return false;
    }
  return true;
}

// The steps of the decision, in the order their items are listed.

bool FolderExists(const LeftoverFacts& facts, const std::string& path) {
  return !path.empty() && facts.folderExists && facts.folderExists(path);
}

// What the entry recorded: its location (strong evidence), its uninstaller and its icon.
struct Recorded {
  Spot location;
  LeftoverCommand command;
  Spot uninstaller, uninstallerFolder;
  Spot icon, iconFolder;
  // An uninstaller told what to remove ("host.exe --remove-plugin foo") is another program's: its
  // folder is no evidence, and weak evidence may neither lie in it nor hold it.
  bool hostUninstaller = false;
};

Recorded RecordedPlaces(Context& context) {
  const LeftoverProgram& program = context.facts.program;
  Recorded recorded;
  recorded.location = MakeSpot(context, program.installLocation, false);
  recorded.command = Leftover_CommandProgram(program.uninstallString, context.facts);
  recorded.uninstaller = MakeSpot(context, recorded.command.program, true);
  recorded.uninstallerFolder = ParentOf(context, recorded.uninstaller);
  recorded.icon = MakeSpot(context, Leftover_IconFile(program.iconPath), true);
  recorded.iconFolder = ParentOf(context, recorded.icon);
  const Spot& uninstallerFolder = recorded.uninstallerFolder;
  recorded.hostUninstaller =
      !recorded.uninstaller.empty() &&
      Leftover_ArgumentsNameOther(recorded.command.arguments, [&](const std::string& path) {
        const std::string file = CanonOf(context, path, true);
        return !file.empty() && !uninstallerFolder.empty() &&
               Place_IsInside(file, uninstallerFolder.canonical);
      });
  return recorded;
}

struct WeakFolder {
  const Spot* folder;  // in the Recorded
  const char* why;
};

// The folders that are weak evidence, in the order they are taken: the uninstaller's (not a host's),
// then the icon's (neither in nor holding a host's); a folder of shared components (Common Files) is
// none.
std::vector<WeakFolder> WeakFolders(const Context& context, const Recorded& recorded) {
  const auto overlapsHost = [&](const Spot& folder) {
    return recorded.hostUninstaller &&
           (Place_IsInside(folder.canonical, recorded.uninstallerFolder.canonical) ||
            Place_IsInside(recorded.uninstallerFolder.canonical, folder.canonical));
  };
  std::vector<WeakFolder> weak;
  if (!recorded.hostUninstaller && !recorded.uninstallerFolder.empty() &&
      !InsideAny(recorded.uninstallerFolder.canonical, context.shared))
    weak.push_back({&recorded.uninstallerFolder, "folder of the uninstaller of "});
  if (!recorded.iconFolder.empty() && !overlapsHost(recorded.iconFolder) &&
      !InsideAny(recorded.iconFolder.canonical, context.shared))
    weak.push_back({&recorded.iconFolder, "folder of the icon of "});
  return weak;
}

struct ProgramFolder {
  Spot spot;
  std::string why;
  bool strong = false;
  bool offered = false;  // listed: what lies in it goes with it
  bool Covers(const std::string& canonical) const {
    return offered && Place_IsInside(canonical, spot.canonical);
  }
};

// The program's folder, when it still exists: the location; else, and then never checked, the folder
// of the uninstaller or of the icon. Checked only when it lies in none of the user's own folders.
ProgramFolder ProgramFolderItem(Context& context, const Recorded& recorded,
                                const std::vector<WeakFolder>& weak, std::vector<LeftoverItem>* items) {
  const std::string& name = context.facts.program.displayName;
  ProgramFolder folder;
  if (!recorded.location.empty() && FolderExists(context.facts, recorded.location.readable)) {
    folder.spot = recorded.location;
    folder.why = "install location of " + name;
    folder.strong = true;
  } else {
    for (const WeakFolder& candidate : weak) {
      if (!FolderExists(context.facts, candidate.folder->readable)) continue;
      folder.spot = *candidate.folder;
      folder.why = candidate.why + name;
      break;
    }
  }
  folder.offered = !folder.spot.empty() && MayOffer(context, folder.spot);
  if (folder.offered)
    items->push_back(FileItem(LeftoverKind::kFolder, folder.spot.readable, folder.why,
                              folder.strong && !InsideAny(folder.spot.canonical, context.userFiles)));
  return folder;
}

// What ties shortcuts, App Paths entries and Run values to the program: the folder the entry recorded,
// gone or not (else the first weak folder), as strongly as that folder ties them; and its own
// uninstaller, weakly, for a shortcut to it that lies outside that folder.
struct ProgramTie {
  Spot folder;
  bool strong = false;
  const Spot* uninstaller = nullptr;  // when a shortcut to it is evidence
};

ProgramTie ProgramTies(const Context& context, const Recorded& recorded,
                       const std::vector<WeakFolder>& weak) {
  ProgramTie tie;
  if (!recorded.location.empty()) {
    if (MayOffer(context, recorded.location)) {
      tie.folder = recorded.location;
      tie.strong = true;
    }
  } else if (!weak.empty() && MayOffer(context, *weak.front().folder)) {
    tie.folder = *weak.front().folder;
  }
  if (!recorded.uninstaller.empty() && !recorded.hostUninstaller && MayOffer(context, recorded.uninstaller))
    tie.uninstaller = &recorded.uninstaller;
  return tie;
}

// How a shortcut's target ties it to the program.
Tie TargetTie(Context& context, const ProgramTie& tie, const std::string& target) {
  const std::string canonical = CanonOf(context, target, true);
  if (canonical.empty()) return Tie::kNone;
  if (!tie.folder.empty() && Place_IsInside(canonical, tie.folder.canonical))
    return tie.strong ? Tie::kStrong : Tie::kWeak;
  if (tie.uninstaller && Leftover_SamePath(canonical, tie.uninstaller->canonical)) return Tie::kWeak;
  return Tie::kNone;
}

// How a command (an App Paths entry, a Run value) ties to the program: by the program it runs, which
// *programPath receives when there is a folder to tie it.
Tie CommandTie(Context& context, const ProgramTie& tie, const std::string& command,
               std::string* programPath) {
  if (tie.folder.empty()) return Tie::kNone;
  *programPath = Leftover_CommandProgram(command, context.facts).program;
  const std::string canonical = CanonOf(context, *programPath, true);
  if (canonical.empty() || !Place_IsInside(canonical, tie.folder.canonical)) return Tie::kNone;
  return tie.strong ? Tie::kStrong : Tie::kWeak;
}

// A file of the Start menus, placed once. Something unread, or a file whose name places it nowhere,
// stands for the folder that holds it.
struct MenuFile {
  Spot spot;
  bool unread;
  Tie tie;
  const LeftoverShortcut* file;
};

std::vector<MenuFile> StartMenuFiles(Context& context, const ProgramTie& tie) {
  std::vector<MenuFile> menuFiles;
  for (const LeftoverShortcut& file : context.facts.startMenuFiles) {
    MenuFile entry{MakeSpot(context, file.path, file.readable), !file.readable, Tie::kNone, &file};
    if (entry.spot.empty()) {
      const std::string raw(Trim(file.path));
      const std::size_t slash = raw.find_last_of("\\/");
      if (slash == std::string::npos) continue;
      entry.spot = MakeSpot(context, raw.substr(0, slash), false);
      entry.unread = true;
      if (entry.spot.empty()) continue;
    }
    if (!entry.unread) {
      entry.tie = TargetTie(context, tie, file.target);
      if (entry.tie != Tie::kNone && !MayOffer(context, entry.spot)) entry.tie = Tie::kNone;
    }
    menuFiles.push_back(std::move(entry));
  }
  return menuFiles;
}

// Whether a Start menu folder would be left empty: everything at any depth in it was read and is one
// of the program's own shortcuts; *allStrong says whether each of them is strongly tied.
bool HoldsOnlyOwnShortcuts(const std::vector<MenuFile>& menuFiles, const std::string& candidate,
                           bool* allStrong) {
  *allStrong = true;
  for (const MenuFile& entry : menuFiles) {
    if (!Place_IsInside(entry.spot.canonical, candidate)) continue;
    if (entry.unread || entry.tie == Tie::kNone) return false;
    *allStrong = *allStrong && entry.tie == Tie::kStrong;
  }
  return true;
}

bool IsStartMenuRoot(const Context& context, const std::string& canonical) {
  return std::any_of(context.startMenus.begin(), context.startMenus.end(),
                     [&](const std::string& root) { return Leftover_SamePath(canonical, root); });
}

// The program's shortcuts, in the Start menus and on the desktops, then the Start menu folders that
// hold only them: for each shortcut the highest such folder below a Start menu root, checked when every
// shortcut in it is strongly tied; a shortcut in no such folder is listed itself.
void ShortcutItems(Context& context, const ProgramTie& tie, const ProgramFolder& folder,
                   std::vector<LeftoverItem>* items) {
  const std::vector<MenuFile> menuFiles = StartMenuFiles(context, tie);
  std::vector<std::pair<Spot, bool>> menuFolders;
  for (const MenuFile& entry : menuFiles) {
    if (entry.unread || entry.tie == Tie::kNone || folder.Covers(entry.spot.canonical)) continue;
    Spot highest;
    bool highestStrong = false;
    for (Spot parent = ParentOf(context, entry.spot); !parent.empty(); parent = ParentOf(context, parent)) {
      bool allStrong = false;
      if (IsStartMenuRoot(context, parent.canonical) || !InsideAny(parent.canonical, context.startMenus) ||
          !MayOffer(context, parent) || !HoldsOnlyOwnShortcuts(menuFiles, parent.canonical, &allStrong))
        break;
      highest = parent;
      highestStrong = allStrong;
    }
    if (!highest.empty()) {
      if (std::none_of(menuFolders.begin(), menuFolders.end(), [&](const std::pair<Spot, bool>& f) {
            return Leftover_SamePath(f.first.canonical, highest.canonical);
          }))
        menuFolders.emplace_back(highest, highestStrong);
      continue;
    }
    items->push_back(FileItem(LeftoverKind::kShortcut, entry.spot.readable,
                              "shortcut to " + entry.file->target, entry.tie == Tie::kStrong));
  }
  for (const LeftoverShortcut& file : context.facts.desktopFiles) {
    if (!file.readable) continue;
    const Spot spot = MakeSpot(context, file.path, true);
    if (spot.empty() || folder.Covers(spot.canonical)) continue;
    const Tie tied = TargetTie(context, tie, file.target);
    if (tied == Tie::kNone || !MayOffer(context, spot)) continue;
    items->push_back(
        FileItem(LeftoverKind::kShortcut, spot.readable, "shortcut to " + file.target, tied == Tie::kStrong));
  }
  for (const auto& menuFolder : menuFolders)
    items->push_back(
        FileItem(LeftoverKind::kFolder, menuFolder.first.readable,
                 "Start menu folder holding only shortcuts of " + context.facts.program.displayName,
                 menuFolder.second));
}

// The entry's own uninstall key, while it is there.
void EntryKeyItem(const Context& context, std::vector<LeftoverItem>* items) {
  const LeftoverProgram& program = context.facts.program;
  if (context.facts.entryKeyExists && !program.keyName.empty() &&
      program.keyName.find('\\') == std::string::npos)
    items->push_back(RegistryItem(LeftoverKind::kKey, program.source,
                                  std::string(kUserUninstallKeyPath) + "\\" + program.keyName, "",
                                  "uninstall entry of " + program.displayName, true));
}

// The program's name and publisher as places are named after them.
struct ProgramNames {
  // The display name can name a key or folder (a plain name, with no blanks around it), and no other
  // registered program bears it: what is named after it may be the program's.
  bool nameIsOwn = false;
  std::string publisher;  // trimmed
  bool plainPublisher = false;
};

ProgramNames NamesOfProgram(const Context& context) {
  const LeftoverProgram& program = context.facts.program;
  const std::string& name = program.displayName;
  ProgramNames names;
  const std::string trimmedName(Trim(name));
  names.nameIsOwn =
      Leftover_IsPlainName(trimmedName) && trimmedName == name && !context.otherNames.count(Folded(name));
  names.publisher = std::string(Trim(program.publisher));
  names.plainPublisher = Leftover_IsPlainName(names.publisher) && names.publisher == program.publisher;
  return names;
}

// Its settings keys, in every root that has them: Software\<publisher>\<name>, checked; Software\<name>
// bears only the name: never checked, and not offered when another program is named or published under
// it ("Quill" holds "Quill Viewer"'s Software\Quill\Viewer), nor when it is the publisher's own key
// (Software\<publisher>, which holds that key). Never a key the system or every program shares.
void SettingsKeyItems(const Context& context, const ProgramNames& names, std::vector<LeftoverItem>* items) {
  const LeftoverFacts& facts = context.facts;
  const std::string& name = facts.program.displayName;
  if (!names.nameIsOwn) return;
  std::vector<std::pair<std::string, bool>> keys;  // the key, and whether it starts checked
  if (names.plainPublisher) keys.emplace_back("Software\\" + names.publisher + "\\" + name, true);
  const std::string folded = Folded(name);
  const auto namedUnder = [&](const std::set<std::string>& others) {
    return std::any_of(others.begin(), others.end(), [&](const std::string& other) {
      return other == folded || (other.size() > folded.size() &&
                                 other.compare(0, folded.size(), folded) == 0 && other[folded.size()] == ' ');
    });
  };
  if (!namedUnder(context.otherNames) && !namedUnder(context.otherPublishers) &&
      !(names.plainPublisher && CaseFold_Equal(names.publisher, name)))
    keys.emplace_back("Software\\" + name, false);
  for (const auto& key : keys) {
    if (InSharedSoftwareKey(key.first) || !MayOfferKey(key.first)) continue;
    for (int root : facts.roots)
      if (facts.keyExists && facts.keyExists(root, key.first))
        items->push_back(
            RegistryItem(LeftoverKind::kKey, root, key.first, "", "settings key of " + name, key.second));
  }
}

// The App Paths entries and Run values that start a program in its folder; only a subkey of App Paths,
// and only a value of a Run key, is ever taken from those lists.
void StartedProgramItems(Context& context, const ProgramTie& tie, std::vector<LeftoverItem>* items) {
  for (const LeftoverAppPath& appPath : context.facts.appPaths) {
    std::string programPath;
    if (!Leftover_SamePath(Place_Parent(appPath.keyPath), kLeftoverAppPathsKey) ||
        LastStep(appPath.keyPath).empty())
      continue;
    const Tie tied = CommandTie(context, tie, appPath.command, &programPath);
    if (tied != Tie::kNone)
      items->push_back(RegistryItem(LeftoverKind::kKey, appPath.root, appPath.keyPath, "",
                                    "App Paths entry for " + programPath, tied == Tie::kStrong));
  }
  for (const LeftoverRunValue& run : context.facts.runValues) {
    std::string programPath;
    if (!Leftover_SamePath(run.keyPath, kLeftoverRunKey)) continue;
    const Tie tied = CommandTie(context, tie, run.command, &programPath);
    if (tied != Tie::kNone)
      items->push_back(RegistryItem(LeftoverKind::kValue, run.root, run.keyPath, run.valueName,
                                    "started with Windows: " + programPath, tied == Tie::kStrong));
  }
}

// Data folders named after the program (<root>\<name>, <root>\<publisher>\<name>): a name is no
// proof, so they are never checked.
void DataFolderItems(Context& context, const ProgramNames& names, const ProgramFolder& folder,
                     std::vector<LeftoverItem>* items) {
  const LeftoverFacts& facts = context.facts;
  const std::string& name = facts.program.displayName;
  if (!names.nameIsOwn) return;
  for (const std::string& dataRoot : facts.places.dataRoots) {
    const std::string base = Place_Readable(dataRoot, facts.system.expand);
    if (base.empty()) continue;
    std::vector<std::string> candidates = {base + "\\" + name};
    if (names.plainPublisher) candidates.push_back(base + "\\" + names.publisher + "\\" + name);
    for (const std::string& candidate : candidates) {
      const Spot spot = MakeSpot(context, candidate, false);
      if (spot.empty() || folder.Covers(spot.canonical) || !FolderExists(facts, candidate) ||
          !MayOffer(context, spot))
        continue;
      items->push_back(FileItem(LeftoverKind::kFolder, candidate, kLeftoverDataWhy, false));
    }
  }
}

// Whether a value the program's installer changed may be put back: in a Run key, or in a key the
// traced-key rules allow below a top-level key of no one else's (not the system's, not every
// program's, not this program's own settings). The restore guard allows the same places.
bool MayOfferOldValue(Context& context, int root, const std::string& keyPath) {
  if (Leftover_SamePath(keyPath, kLeftoverRunKey)) return true;
  return MayOfferTracedKey(context, root, keyPath) && !InSharedSoftwareKey(keyPath);
}

// What the traces say of a place prevails over what the other rules make of it: they know whether the
// program's installer made it and whether it changed since. items[tracedFrom...] came from the traces;
// `changed` are the indices of those that changed since. The traced item replaces another rule's item
// for the same place. A place the traces say changed since, or one holding such a place, is taken
// whole by no other rule (its changes may be the user's work). A changed folder or key is offered
// itself (unchecked) only when the traces name nothing else inside it that is offered: otherwise what
// they name inside it is offered item by item, each as it is now, and the rest stays.
void LetTracesPrevail(Context& context, std::size_t tracedFrom, const std::vector<std::size_t>& changed,
                      std::vector<LeftoverItem>* items) {
  std::vector<bool> drop(items->size(), false);
  for (std::size_t t = tracedFrom; t < items->size(); ++t) {
    const LeftoverItem& traced = (*items)[t];
    const bool isChanged = std::find(changed.begin(), changed.end(), t) != changed.end();
    if (isChanged)
      for (std::size_t inner = tracedFrom; inner < items->size() && !drop[t]; ++inner)
        drop[t] =
            inner != t && Holds(context, traced, (*items)[inner]) && !Holds(context, (*items)[inner], traced);
    for (std::size_t other = 0; other < tracedFrom; ++other)
      if (Holds(context, (*items)[other], traced) && (isChanged || Holds(context, traced, (*items)[other])))
        drop[other] = true;
  }
  std::vector<LeftoverItem> kept;
  for (std::size_t i = 0; i < items->size(); ++i)
    if (!drop[i]) kept.push_back(std::move((*items)[i]));
  *items = std::move(kept);
}

// What the program's installer or first run created, as its traces say, and is still there: checked
// when it is as the trace left it, unchecked when it changed since (it may hold the user's work).
// A value the install changed is offered, never checked, to be put back.
void TracedItems(Context& context, std::vector<LeftoverItem>* items) {
  const std::size_t tracedFrom = items->size();
  std::vector<std::size_t> tracedChanged;
  for (const TraceEvidence& evidence : context.facts.traced) {
    if (evidence.state == TraceEvidenceState::kGone || evidence.bookkeeping) continue;
    const std::size_t before = items->size();
    const TraceRecord& record = evidence.record;
    const bool asLeft = evidence.state == TraceEvidenceState::kAsLeft;
    std::string why = evidence.byFirstRun ? kLeftoverFirstRunWhy : kLeftoverTracedWhy;
    if (!asLeft) why += std::string(", ") + kLeftoverTracedChangedWhy;
    switch (record.kind) {
      case TraceRecordKind::kCreatedFolder:
      case TraceRecordKind::kCreatedFile: {
        const bool isFile = record.kind == TraceRecordKind::kCreatedFile;
        const Spot spot = MakeSpot(context, record.path, isFile);
        if (spot.empty() || !MayOffer(context, spot)) break;
        items->push_back(FileItem(isFile ? LeftoverKind::kFile : LeftoverKind::kFolder, spot.readable, why,
                                  asLeft && !InsideAny(spot.canonical, context.userFiles)));
        break;
      }
      case TraceRecordKind::kCreatedKey:
        if (MayOfferTracedKey(context, record.root, record.path))
          items->push_back(RegistryItem(LeftoverKind::kKey, record.root, record.path, "", why, asLeft));
        break;
      case TraceRecordKind::kCreatedValue:
        if (Leftover_SamePath(record.path, kLeftoverRunKey) ||
            MayOfferTracedKey(context, record.root, record.path))
          items->push_back(
              RegistryItem(LeftoverKind::kValue, record.root, record.path, record.name, why, asLeft));
        break;
      case TraceRecordKind::kChangedValue:
        // Put back, never removed, and never checked; not when it changed again since (the newer data
        // is someone's choice, not the install's).
        if (asLeft && MayOfferOldValue(context, record.root, record.path)) {
          LeftoverItem old = RegistryItem(LeftoverKind::kOldValue, record.root, record.path, record.name,
                                          kLeftoverOldValueWhy, false);
          old.oldType = record.oldType;
          old.oldData = record.oldData;
          items->push_back(std::move(old));
        }
        break;
      default:  // entries are no leftovers
        break;
    }
    if (!asLeft && items->size() > before) tracedChanged.push_back(before);
  }
  LetTracesPrevail(context, tracedFrom, tracedChanged, items);
}

// What bears the name of another program whose places could not be read, or holds a folder or key of
// that name, may be that program's: it does not start checked.
void UncheckWhatOthersMayOwn(const Context& context, std::vector<LeftoverItem>* items) {
  const LeftoverFacts& facts = context.facts;
  for (LeftoverItem& item : *items) {
    if (!item.checked || item.kind == LeftoverKind::kShortcut || item.kind == LeftoverKind::kValue) continue;
    const std::string last = Folded(LastStep(item.path));
    for (const UnresolvedName& other : context.unresolved) {
      const std::string inner = item.path + "\\" + other.name;
      if (last == other.folded ||
          (item.kind == LeftoverKind::kFolder ? FolderExists(facts, inner)
                                              : facts.keyExists && facts.keyExists(item.root, inner)))
        item.checked = false;
    }
  }
}

// One item per place: whatever lies inside another item goes with it (of two items for one place, the
// first stays).
std::vector<LeftoverItem> OutermostItems(Context& context, const std::vector<LeftoverItem>& items) {
  std::vector<LeftoverItem> outer;
  for (std::size_t i = 0; i < items.size(); ++i) {
    bool inner = false;
    for (std::size_t j = 0; j < items.size() && !inner; ++j)
      inner = j != i && Holds(context, items[j], items[i]) && (j < i || !Holds(context, items[i], items[j]));
    if (!inner) outer.push_back(items[i]);
  }
  return outer;
}

}  // namespace

std::string Leftover_NormalPath(std::string_view path) { return Place_NormalPath(path); }

bool Leftover_IsInside(std::string_view path, std::string_view folder) {
  return Place_IsInside(path, folder);
}

bool Leftover_SamePath(std::string_view a, std::string_view b) { return !a.empty() && CaseFold_Equal(a, b); }

bool Leftover_IsDriveRoot(std::string_view path) { return Place_IsDriveRoot(path); }

std::string Leftover_Parent(std::string_view path) { return Place_Parent(path); }

bool Leftover_IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (IsSpace(name.front()) || IsSpace(name.back()) || name.back() == '.') return false;
  for (char c : name)
    if ((c >= 0 && c < 32) || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|')
      return false;
  return true;
}

LeftoverCommand Leftover_CommandProgram(std::string_view command, const LeftoverFacts& facts) {
  LeftoverCommand result;
  std::string line(Trim(command));
  if (facts.system.expand && line.find('%') != std::string::npos)
    line = std::string(Trim(facts.system.expand(line)));
  if (line.empty()) return result;
  LaunchFileSystem fs;
  fs.exists = [&facts](const std::string& path) {
    return (facts.fileExists && facts.fileExists(path)) || (facts.folderExists && facts.folderExists(path));
  };
  fs.isFolder = facts.folderExists;
  fs.search = facts.searchProgram;
  const LaunchTarget target = FindLaunchTarget(line, fs);
  if (target.error == 0 && !target.program.empty()) {
    result.program = target.program;
    result.arguments = target.arguments;
    result.found = true;
    return result;
  }
  // Nothing of it exists any more: what the line still names.
  if (line.front() == '"') {
    const std::size_t close = line.find('"', 1);
    result.program = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    if (close != std::string::npos)
      result.arguments = std::string(Trim(std::string_view(line).substr(close + 1)));
    return result;
  }
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == ' ' && i > 0 && line[i - 1] != ' ') ends.push_back(i);
  ends.push_back(line.size());
  std::size_t end = ends.front();
  for (std::size_t candidate : ends) {
    if (candidate >= 4 && STR_EqualNoCase(std::string_view(line).substr(candidate - 4, 4), ".exe")) {
      end = candidate;
      break;
    }
  }
  result.program = line.substr(0, end);
  result.arguments = std::string(Trim(std::string_view(line).substr(end)));
  return result;
}

std::string Leftover_IconFile(std::string_view iconPath) {
  iconPath = Trim(iconPath);
  const std::size_t comma = iconPath.rfind(',');
  if (comma != std::string_view::npos) {
    std::string_view index = Trim(iconPath.substr(comma + 1));
    if (!index.empty() && index.front() == '-') index.remove_prefix(1);
    if (!index.empty() &&
        std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; }))
      iconPath = iconPath.substr(0, comma);
  }
  return std::string(iconPath);
}

bool Leftover_ArgumentsNameOther(std::string_view arguments,
                                 const std::function<bool(const std::string& path)>& inOwnFolder) {
  const auto ownPath = [&](std::string_view text) {
    return AbsolutePathStart(text) == 0 && inOwnFolder && inOwnFolder(std::string(text));
  };
  const auto plainValue = [&](std::string_view value) {
    return value.empty() || IsGuid(value) || IsNumber(value) || ownPath(value);
  };
  for (const std::string& argument : SplitArguments(arguments)) {
    std::string_view text(argument);
    if (text.empty()) continue;
    if (IsGuid(text) || IsNumber(text) || ownPath(text)) continue;
    const bool isSwitch = text.front() == '/' || text.front() == '-';
    if (isSwitch) {
      text.remove_prefix(text.size() > 1 && text[0] == '-' && text[1] == '-' ? 2 : 1);
    } else if (text.find('=') == std::string_view::npos) {
      return true;  // a word: the name of something to remove
    }
    // A switch's name, then its value: after '=' or ':', or where a path or a product code begins.
    std::size_t split = AbsolutePathStart(text);
    std::size_t valueAt = split;
    if (split == std::string_view::npos) {
      split = std::min({text.find('='), text.find(':'), text.find('{'), text.size()});
      valueAt = split < text.size() && text[split] != '{' ? split + 1 : split;
    } else if (split > 0 && (text[split - 1] == '=' || text[split - 1] == ':')) {
      --split;
    }
    if (!IsSwitchName(text.substr(0, split)) || !plainValue(text.substr(std::min(valueAt, text.size()))))
      return true;
  }
  return false;
}

bool Leftover_MayOffer(const std::string& path, const LeftoverFacts& facts) {
  Context context = MakeContext(facts);
  const Spot spot = MakeSpot(context, path, false);
  return MayOffer(context, spot);
}

std::vector<LeftoverItem> Leftover_Decide(const LeftoverFacts& facts) {
  Context context = MakeContext(facts);
  const Recorded recorded = RecordedPlaces(context);
  const std::vector<WeakFolder> weak = WeakFolders(context, recorded);
  std::vector<LeftoverItem> items;
  const ProgramFolder folder = ProgramFolderItem(context, recorded, weak, &items);
  const ProgramTie tie = ProgramTies(context, recorded, weak);
  ShortcutItems(context, tie, folder, &items);
  EntryKeyItem(context, &items);
  const ProgramNames names = NamesOfProgram(context);
  SettingsKeyItems(context, names, &items);
  StartedProgramItems(context, tie, &items);
  DataFolderItems(context, names, folder, &items);
  TracedItems(context, &items);
  UncheckWhatOthersMayOwn(context, &items);
  std::vector<LeftoverItem> outer = OutermostItems(context, items);
  // A program still installed would lose what it runs from: everything is shown, nothing checked.
  if (facts.stillInstalled)
    for (LeftoverItem& item : outer) item.checked = false;
  return outer;
}
