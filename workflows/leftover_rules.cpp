#include "workflows/leftover_rules.h"

#include <algorithm>
#include <set>

#include "catalogue/text_rules.h"

namespace {

// Paths and names are trimmed of ASCII white space only: the program's blank rule counts bytes 128-255
// as blanks, and would cut "Caf\xE9" to another folder's name.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Top-level keys below Software that hold the system's or every program's settings: a program
// named like one of them must never take it with it.
constexpr const char* kSharedSoftwareKeys[] = {"Classes",  "Clients",         "Microsoft",
                                               "Policies", "Wow6432Node",     "RegisteredApplications",
                                               "Wine",     "Vemo Reverezaviv"};

// The places of the other registered programs, normalised once: an offered path may hold none of
// `places` and lie in none of `folders`.
struct Context {
  const LeftoverFacts& facts;
  std::vector<std::string> places;
  std::vector<std::string> folders;
  std::set<std::string> otherNames;       // display names, folded
  std::set<std::string> otherPublishers;  // folded
};

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = FoldLowerA(c);
  return out;
}

Context MakeContext(const LeftoverFacts& facts) {
  Context context{facts, {}, {}, {}, {}};
  for (const LeftoverProgram& other : facts.others) {
    const std::string location = Leftover_NormalPath(other.installLocation);
    const std::string uninstaller =
        Leftover_NormalPath(Leftover_CommandProgram(other.uninstallString, facts.fileExists));
    const std::string icon = Leftover_NormalPath(Leftover_IconFile(other.iconPath));
    for (const std::string* place : {&location, &uninstaller, &icon})
      if (!place->empty()) context.places.push_back(*place);
    if (!location.empty()) context.folders.push_back(location);
    for (const std::string* file : {&uninstaller, &icon}) {
      const std::string parent = Leftover_Parent(*file);
      if (!parent.empty()) context.folders.push_back(parent);
    }
    context.otherNames.insert(Folded(Trim(other.displayName)));
    context.otherPublishers.insert(Folded(Trim(other.publisher)));
  }
  return context;
}

bool MayOffer(const std::string& path, const Context& context) {
  const LeftoverPlaces& places = context.facts.places;
  if (path.empty() || Leftover_IsDriveRoot(path)) return false;
  for (const std::string& windows : places.windows) {
    const std::string folder = Leftover_NormalPath(windows);
    if (!folder.empty() && (Leftover_IsInside(path, folder) || Leftover_IsInside(folder, path))) return false;
  }
  for (const std::string& guarded : places.guarded) {
    const std::string folder = Leftover_NormalPath(guarded);
    if (!folder.empty() && Leftover_IsInside(folder, path)) return false;
  }
  for (const std::string& own : places.own) {
    const std::string folder = Leftover_NormalPath(own);
    if (!folder.empty() && (Leftover_IsInside(path, folder) || Leftover_IsInside(folder, path))) return false;
  }
  for (const std::string& place : context.places)
    if (Leftover_IsInside(place, path)) return false;
  for (const std::string& folder : context.folders)
    if (Leftover_IsInside(path, folder)) return false;
  return true;
}

bool InsideAny(const std::string& path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    const std::string normal = Leftover_NormalPath(folder);
    if (!normal.empty() && Leftover_IsInside(path, normal)) return true;
  }
  return false;
}

bool IsStartMenuRoot(const std::string& path, const LeftoverPlaces& places) {
  for (const std::string& root : places.startMenus)
    if (Leftover_SamePath(path, Leftover_NormalPath(root))) return true;
  return false;
}

// A registry key may go only when it holds none of the keys that list other programs.
bool MayOfferKey(const std::string& keyPath) {
  for (const char* shared : {kLeftoverUninstallKey, kLeftoverAppPathsKey, kLeftoverRunKey}) {
    if (STR_EqualNoCase(keyPath, shared)) return false;
    const std::string_view sharedView(shared);
    if (sharedView.size() > keyPath.size() && sharedView[keyPath.size()] == '\\' &&
        STR_EqualNoCase(sharedView.substr(0, keyPath.size()), keyPath))
      return false;
  }
  return true;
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
                          std::string why) {
  LeftoverItem item;
  item.kind = kind;
  item.root = root;
  item.path = std::move(path);
  item.valueName = std::move(valueName);
  item.why = std::move(why);
  item.checked = true;
  return item;
}

}  // namespace

std::string Leftover_NormalPath(std::string_view path) {
  path = Trim(path);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
    path = Trim(path.substr(1, path.size() - 2));
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '"' || (c >= 0 && c < 32)) return std::string();
    out += c == '/' ? '\\' : c;
  }
  std::size_t start;
  if (out.size() >= 2 && ((out[0] >= 'A' && out[0] <= 'Z') || (out[0] >= 'a' && out[0] <= 'z')) &&
      out[1] == ':') {
    if (out.size() == 2) out += '\\';
    if (out[2] != '\\') return std::string();
    start = 3;
  } else if (out.size() > 2 && out[0] == '\\' && out[1] == '\\' && out[2] != '\\') {
    start = 2;
  } else {
    return std::string();
  }
  // Collapse separators, refuse "." and ".." steps, drop a trailing separator.
  std::string result = out.substr(0, start);
  std::size_t at = start;
  int steps = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\\', at);
    if (end == std::string::npos) end = out.size();
    const std::string_view step(out.data() + at, end - at);
    at = end + 1;
    if (step.empty()) continue;
    if (step == "." || step == "..") return std::string();
    // Characters no file name may hold: a stream name or a pattern would address something else.
    if (step.find_first_of(":*?<>|") != std::string_view::npos) return std::string();
    // Windows drops a name's trailing blanks and dots, so such a step names another file.
    if (step.back() == ' ' || step.back() == '.') return std::string();
    if (steps++ > 0 || result.back() != '\\') result += '\\';
    result.append(step);
  }
  // "\\server" alone names no share.
  if (start == 2 && steps < 2) return std::string();
  return result;
}

bool Leftover_IsInside(std::string_view path, std::string_view folder) {
  if (path.empty() || folder.empty() || path.size() < folder.size()) return false;
  if (!STR_EqualNoCase(path.substr(0, folder.size()), folder)) return false;
  if (path.size() == folder.size()) return true;
  return folder.back() == '\\' || path[folder.size()] == '\\';
}

bool Leftover_SamePath(std::string_view a, std::string_view b) { return !a.empty() && STR_EqualNoCase(a, b); }

bool Leftover_IsDriveRoot(std::string_view path) {
  if (path.size() == 3 && path[1] == ':' && path[2] == '\\') return true;
  if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    const std::size_t server = path.find('\\', 2);
    return server == std::string_view::npos || path.find('\\', server + 1) == std::string_view::npos;
  }
  return false;
}

std::string Leftover_Parent(std::string_view path) {
  if (path.empty() || Leftover_IsDriveRoot(path)) return std::string();
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) return std::string();
  std::string parent(path.substr(0, slash));
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';
  if (parent.size() <= 2) return std::string();  // the "\\" of a UNC path
  return parent;
}

bool Leftover_IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (IsSpace(name.front()) || IsSpace(name.back()) || name.back() == '.') return false;
  for (char c : name)
    if ((c >= 0 && c < 32) || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|')
      return false;
  return true;
}

std::string Leftover_CommandProgram(std::string_view command,
                                    const std::function<bool(const std::string&)>& fileExists) {
  command = Trim(command);
  if (command.empty()) return std::string();
  if (command.front() == '"') {
    const std::size_t close = command.find('"', 1);
    return std::string(
        command.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  // Unquoted paths with blanks are common; the longest run of words naming a file wins.
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < command.size(); ++i)
    if (command[i] == ' ' && i > 0 && command[i - 1] != ' ') ends.push_back(i);
  ends.push_back(command.size());
  if (fileExists && ends.size() > 1) {
    for (std::size_t k = ends.size(); k-- > 0;) {
      const std::string candidate(command.substr(0, ends[k]));
      if (fileExists(candidate)) return candidate;
      if (fileExists(candidate + ".exe")) return candidate + ".exe";
    }
  }
  // A program that is gone still names itself up to its ".exe".
  for (std::size_t end : ends)
    if (end >= 4 && STR_EqualNoCase(command.substr(end - 4, 4), ".exe"))
      return std::string(command.substr(0, end));
  return std::string(command.substr(0, ends.front()));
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

std::string Leftover_ProgramFolder(const LeftoverProgram& program, const LeftoverFacts& facts,
                                   std::string* why) {
  const std::string& name = program.displayName;
  const std::string location = Leftover_NormalPath(program.installLocation);
  const std::string uninstaller =
      Leftover_NormalPath(Leftover_CommandProgram(program.uninstallString, facts.fileExists));
  const std::string icon = Leftover_NormalPath(Leftover_IconFile(program.iconPath));
  const struct {
    std::string folder;
    std::string why;
  } candidates[] = {{location, "install location of " + name},
                    {Leftover_Parent(uninstaller), "folder of the uninstaller of " + name},
                    {Leftover_Parent(icon), "folder of the icon of " + name}};
  for (const auto& candidate : candidates) {
    if (candidate.folder.empty() || !facts.folderExists || !facts.folderExists(candidate.folder)) continue;
    if (why) *why = candidate.why;
    return candidate.folder;
  }
  return std::string();
}

bool Leftover_MayOffer(const std::string& path, const LeftoverFacts& facts) {
  return MayOffer(path, MakeContext(facts));
}

std::vector<LeftoverItem> Leftover_Decide(const LeftoverFacts& facts) {
  const Context context = MakeContext(facts);
  const LeftoverProgram& program = facts.program;
  const std::string& name = program.displayName;
  std::vector<LeftoverItem> items;

  // The folder, when it still exists.
  std::string folderWhy;
  const std::string folder = Leftover_ProgramFolder(program, facts, &folderWhy);
  const bool folderOffered = !folder.empty() && MayOffer(folder, context);
  if (folderOffered)
    items.push_back(
        FileItem(LeftoverKind::kFolder, folder, folderWhy, !InsideAny(folder, facts.places.userFiles)));

  // Shortcuts are tied by the folder the entry recorded, gone or not, and by its own uninstaller.
  std::string recorded = Leftover_NormalPath(program.installLocation);
  const std::string uninstaller =
      Leftover_NormalPath(Leftover_CommandProgram(program.uninstallString, facts.fileExists));
  if (recorded.empty()) recorded = Leftover_Parent(uninstaller);
  if (recorded.empty()) recorded = Leftover_Parent(Leftover_NormalPath(Leftover_IconFile(program.iconPath)));
  if (!recorded.empty() && !MayOffer(recorded, context)) recorded.clear();
  const bool uninstallerOwn = !uninstaller.empty() && MayOffer(uninstaller, context);
  const auto tiedToProgram = [&](const std::string& target) {
    const std::string normal = Leftover_NormalPath(target);
    if (normal.empty()) return false;
    return (!recorded.empty() && Leftover_IsInside(normal, recorded)) ||
           (uninstallerOwn && Leftover_SamePath(normal, uninstaller));
  };
  const auto coveredByFolder = [&](const std::string& path) {
    return folderOffered && Leftover_IsInside(path, folder);
  };

  std::set<std::string> ownShortcuts;  // folded paths of the Start menu shortcuts offered
  for (const LeftoverShortcut& file : facts.startMenuFiles) {
    const std::string path = Leftover_NormalPath(file.path);
    if (!path.empty() && tiedToProgram(file.target) && MayOffer(path, context))
      ownShortcuts.insert(Folded(path));
  }
  // A Start menu folder goes with them when it would be left empty: every file at any depth in it is
  // one of the program's own shortcuts. The highest such folder below a Start menu root is offered.
  const auto onlyOwnShortcuts = [&](const std::string& candidate) {
    for (const LeftoverShortcut& file : facts.startMenuFiles) {
      const std::string path = Leftover_NormalPath(file.path);
      if (Leftover_IsInside(path, candidate) && !ownShortcuts.count(Folded(path))) return false;
    }
    return true;
  };
  std::vector<std::string> menuFolders;
  std::vector<LeftoverItem> shortcutItems;
  for (const LeftoverShortcut& file : facts.startMenuFiles) {
    const std::string path = Leftover_NormalPath(file.path);
    if (!ownShortcuts.count(Folded(path)) || coveredByFolder(path)) continue;
    std::string highest;
    for (std::string parent = Leftover_Parent(path); !parent.empty(); parent = Leftover_Parent(parent)) {
      if (IsStartMenuRoot(parent, facts.places) || !InsideAny(parent, facts.places.startMenus) ||
          !MayOffer(parent, context) || !onlyOwnShortcuts(parent))
        break;
      highest = parent;
    }
    if (!highest.empty()) {
      if (std::none_of(menuFolders.begin(), menuFolders.end(),
                       [&](const std::string& f) { return Leftover_SamePath(f, highest); }))
        menuFolders.push_back(highest);
      continue;
    }
    shortcutItems.push_back(FileItem(LeftoverKind::kShortcut, path, "shortcut to " + file.target, true));
  }
  for (const LeftoverShortcut& file : facts.desktopFiles) {
    const std::string path = Leftover_NormalPath(file.path);
    if (path.empty() || coveredByFolder(path) || !tiedToProgram(file.target) || !MayOffer(path, context))
      continue;
    shortcutItems.push_back(FileItem(LeftoverKind::kShortcut, path, "shortcut to " + file.target, true));
  }
  items.insert(items.end(), shortcutItems.begin(), shortcutItems.end());
  for (const std::string& menuFolder : menuFolders)
    items.push_back(FileItem(LeftoverKind::kFolder, menuFolder,
                             "Start menu folder holding only shortcuts of " + name, true));

  // Registry.
  if (facts.entryKeyExists && !program.keyName.empty() && program.keyName.find('\\') == std::string::npos)
    items.push_back(RegistryItem(LeftoverKind::kKey, program.source,
                                 std::string(kLeftoverUninstallKey) + "\\" + program.keyName, "",
                                 "uninstall entry of " + name));
  const std::string trimmedName(Trim(name));
  const std::string publisher(Trim(program.publisher));
  if (Leftover_IsPlainName(trimmedName) && trimmedName == name && !context.otherNames.count(Folded(name))) {
    std::vector<std::string> keys;
    if (Leftover_IsPlainName(publisher) && publisher == program.publisher)
      keys.push_back("Software\\" + publisher + "\\" + name);
    // Software\<name> would hold every key of a publisher of that name.
    if (!context.otherPublishers.count(Folded(name))) keys.push_back("Software\\" + name);
    for (const std::string& key : keys) {
      const std::string top =
          key.substr(9, key.find('\\', 9) == std::string::npos ? std::string::npos : key.find('\\', 9) - 9);
      if (std::any_of(std::begin(kSharedSoftwareKeys), std::end(kSharedSoftwareKeys),
                      [&](const char* shared) { return STR_EqualNoCase(top, shared); }) ||
          !MayOfferKey(key))
        continue;
      for (int root : facts.roots)
        if (facts.keyExists && facts.keyExists(root, key))
          items.push_back(RegistryItem(LeftoverKind::kKey, root, key, "", "settings key of " + name));
    }
  }
  const auto commandInFolder = [&](const std::string& command, std::string* programPath) {
    if (recorded.empty()) return false;
    *programPath = Leftover_CommandProgram(command, facts.fileExists);
    const std::string normal = Leftover_NormalPath(*programPath);
    return !normal.empty() && Leftover_IsInside(normal, recorded);
  };
  // Only a subkey of App Paths, and only a value of a Run key, is ever taken from those lists.
  const std::string appPathsPrefix = std::string(kLeftoverAppPathsKey) + "\\";
  for (const LeftoverAppPath& appPath : facts.appPaths) {
    std::string programPath;
    const std::string_view subkey =
        std::string_view(appPath.keyPath).substr(std::min(appPath.keyPath.size(), appPathsPrefix.size()));
    if (!STR_EqualNoCase(std::string_view(appPath.keyPath).substr(0, appPathsPrefix.size()),
                         appPathsPrefix) ||
        subkey.empty() || subkey.find('\\') != std::string_view::npos)
      continue;
    if (commandInFolder(appPath.command, &programPath))
      items.push_back(RegistryItem(LeftoverKind::kKey, appPath.root, appPath.keyPath, "",
                                   "App Paths entry for " + programPath));
  }
  for (const LeftoverRunValue& run : facts.runValues) {
    std::string programPath;
    if (STR_EqualNoCase(run.keyPath, kLeftoverRunKey) && commandInFolder(run.command, &programPath))
      items.push_back(RegistryItem(LeftoverKind::kValue, run.root, run.keyPath, run.valueName,
                                   "started with Windows: " + programPath));
  }

  // Data folders named after the program: a name is no proof, so they are never checked.
  if (Leftover_IsPlainName(trimmedName) && trimmedName == name && !context.otherNames.count(Folded(name))) {
    for (const std::string& dataRoot : facts.places.dataRoots) {
      const std::string base = Leftover_NormalPath(dataRoot);
      if (base.empty()) continue;
      std::vector<std::string> candidates = {base + "\\" + name};
      if (Leftover_IsPlainName(publisher) && publisher == program.publisher)
        candidates.push_back(base + "\\" + publisher + "\\" + name);
      for (const std::string& candidate : candidates) {
        if (coveredByFolder(candidate) || !facts.folderExists || !facts.folderExists(candidate) ||
            !MayOffer(candidate, context))
          continue;
        items.push_back(FileItem(LeftoverKind::kFolder, candidate, kLeftoverDataWhy, false));
      }
    }
  }
  return items;
}
