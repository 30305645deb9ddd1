#include "workflows/leftover_scan_win.h"

#include <windows.h>
#include <winternl.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <exception>
#include <memory>
#include <set>

#include "backup/backup_file_win.h"
#include "backup/backup_format.h"
#include "backup/leftover_fs_win.h"
#include "catalogue/case_fold.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/uninstall_command.h"
#include "catalogue/uninstall_source_win.h"
#include "shell/launch_win.h"
#include "shell/shell_link_session_win.h"
#include "workflows/shell_link_target.h"
#include "workflows/trace_evidence_win.h"
#include "workflows/trace_walk_win.h"

namespace {

// A key name of 255 UTF-16 units takes up to three times as many bytes in UTF-8.
constexpr DWORD kKeyNameBytes = kMaxKeyNameLength * kMaxUtf8BytesPerUnit + 1;

std::unique_ptr<LeftoverPlaces> placesForTests;
std::vector<std::pair<std::string, std::string>> aliasesForTests;
std::vector<std::string> unreadableForTests;

// Where a spelling leads: itself, but in tests a junction or share Wine cannot make leads elsewhere.
std::string Reach(const std::string& path) {
  for (const auto& [from, to] : aliasesForTests) {
    // A place is the same with or without its closing backslash: a share's root \\PC\C$\ is \\PC\C$.
    std::string_view root = from;
    while (root.size() > 1 && root.back() == '\\') root.remove_suffix(1);
    if (!Leftover_IsInside(path, root)) continue;
    // Normalising collapses the separator doubled where the target ends in one (a drive's root).
    return Leftover_NormalPath(to + '\\' + path.substr(root.size()));
  }
  return path;
}

// The search is cancelled between files, so a large Start menu stays responsive.
constexpr int kFilesBetweenProgress = 64;

std::string Text(const char* text) { return text ? text : ""; }

std::string FolderPath(int csidl) {
  char path[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::string();
  return path;
}

// Downloads and Saved Games exist only as known folders (Vista on); older systems have neither.
std::string KnownFolderPath(const GUID& id) {
  using GetKnownFolderPath = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);
  const auto get = reinterpret_cast<GetKnownFolderPath>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("shell32.dll"), "SHGetKnownFolderPath")));
  if (!get) return std::string();
  PWSTR wide = nullptr;
  std::string path;
  if (SUCCEEDED(get(id, 0, nullptr, &wide)) && wide && !Text_FromWide(wide, CP_ACP, &path)) path.clear();
  if (wide) CoTaskMemFree(wide);
  return path;
}

std::string Environment(const char* name) {
  char value[MAX_PATH * 2] = "";
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value) : std::string();
}

std::string ExeFolder() {
  char path[MAX_PATH * 2] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return std::string();
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of("\\/"));
}

std::vector<std::string> SubfolderPaths(const std::string& folder) {
  std::vector<std::string> paths;
  if (folder.empty()) return paths;
  for (LeftoverFsListing listing(folder); listing.Next();)
    if (listing.found().dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      paths.push_back(folder + "\\" + listing.found().cFileName);
  return paths;
}

std::string TempFolder() {
  char temp[MAX_PATH * 2] = "";
  const DWORD length = GetTempPathA(sizeof temp, temp);
  return length > 0 && length < sizeof temp ? std::string(temp, length) : std::string();
}

LeftoverPlaces MachinePlaces() {
  static const GUID kDownloads = {
      0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};
  static const GUID kSavedGames = {
      0x4C5C32FF, 0xBB9D, 0x43B0, {0xB5, 0xB4, 0x2D, 0x72, 0xE5, 0x4E, 0xAA, 0xA4}};
  static const GUID kContacts = {
      0x56784854, 0xC6CB, 0x462B, {0x81, 0x69, 0x88, 0xE3, 0x50, 0xAC, 0xB8, 0x82}};
  static const GUID kLinks = {0xBFB9D5E0, 0xC6A9, 0x404C, {0xB2, 0xB2, 0xAE, 0x6D, 0xB6, 0xAF, 0x49, 0x68}};
  static const GUID kSearches = {
      0x7D1D3A04, 0xDEBB, 0x4115, {0x95, 0xCF, 0x2F, 0x29, 0xDA, 0x29, 0x20, 0xDA}};
  LeftoverPlaces places;
  const std::string windows = FolderPath(CSIDL_WINDOWS), localData = FolderPath(CSIDL_LOCAL_APPDATA);
  places.windows = {windows, FolderPath(CSIDL_SYSTEM)};
  // The system's packaged programs and their start-up aliases.
  for (const std::string& programFiles : {FolderPath(CSIDL_PROGRAM_FILES), Environment("ProgramW6432")})
    if (!programFiles.empty()) places.windows.push_back(programFiles + "\\WindowsApps");
  if (!localData.empty()) places.windows.push_back(localData + "\\Microsoft\\WindowsApps");
  const std::string profile = FolderPath(CSIDL_PROFILE);
  const std::string desktop = FolderPath(CSIDL_DESKTOPDIRECTORY),
                    commonDesktop = FolderPath(CSIDL_COMMON_DESKTOPDIRECTORY);
  const std::string documents = FolderPath(CSIDL_PERSONAL),
                    commonDocuments = FolderPath(CSIDL_COMMON_DOCUMENTS);
  const std::string downloads = KnownFolderPath(kDownloads);
  // The user's own files: none of these folders is ever offered, and nothing inside one of them
  // starts checked. Beside Desktop, Documents and Downloads: the libraries, the temporary folders
  // (the user's and the system's) and the roots that cloud storage keeps in step.
  places.userFiles = {desktop,
                      commonDesktop,
                      documents,
                      commonDocuments,
                      downloads,
                      FolderPath(CSIDL_MYPICTURES),
                      FolderPath(CSIDL_MYMUSIC),
                      FolderPath(CSIDL_MYVIDEO),
                      FolderPath(CSIDL_COMMON_PICTURES),
                      FolderPath(CSIDL_COMMON_MUSIC),
                      FolderPath(CSIDL_COMMON_VIDEO),
                      FolderPath(CSIDL_FAVORITES),
                      FolderPath(CSIDL_COMMON_FAVORITES),
                      KnownFolderPath(kSavedGames),
                      KnownFolderPath(kContacts),
                      KnownFolderPath(kLinks),
                      KnownFolderPath(kSearches),
                      TempFolder(),
                      Environment("TEMP"),
                      Environment("TMP"),
                      localData.empty() ? std::string() : localData + "\\Temp",
                      windows.empty() ? std::string() : windows + "\\Temp",
                      Environment("OneDrive"),
                      Environment("OneDriveConsumer"),
                      Environment("OneDriveCommercial")};
  places.dataRoots = {FolderPath(CSIDL_APPDATA), FolderPath(CSIDL_LOCAL_APPDATA),
                      FolderPath(CSIDL_COMMON_APPDATA)};
  places.guarded = places.userFiles;
  for (int csidl : {CSIDL_PROGRAM_FILES,    CSIDL_PROGRAM_FILES_COMMON,
                    CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMONX86,
                    CSIDL_COMMON_APPDATA,   CSIDL_APPDATA,
                    CSIDL_LOCAL_APPDATA,    CSIDL_PROFILE,
                    CSIDL_STARTMENU,        CSIDL_COMMON_STARTMENU,
                    CSIDL_PROGRAMS,         CSIDL_COMMON_PROGRAMS,
                    CSIDL_STARTUP,          CSIDL_COMMON_STARTUP,
                    CSIDL_TEMPLATES,        CSIDL_SENDTO,
                    CSIDL_RECENT,           CSIDL_FONTS,
                    CSIDL_INTERNET_CACHE,   CSIDL_COOKIES,
                    CSIDL_HISTORY})
    places.guarded.push_back(FolderPath(csidl));
  // The 64-bit Program Files, which a 32-bit program's known folders do not name.
  places.guarded.push_back(Environment("ProgramW6432"));
  places.guarded.push_back(Environment("CommonProgramW6432"));
  places.guarded.push_back(Environment("PUBLIC"));
  // Every user's profile: the folders beside the current user's.
  const std::size_t slash = profile.find_last_of('\\');
  if (slash != std::string::npos)
    for (const std::string& other : SubfolderPaths(profile.substr(0, slash))) places.guarded.push_back(other);
  places.shared = {FolderPath(CSIDL_PROGRAM_FILES_COMMON), FolderPath(CSIDL_PROGRAM_FILES_COMMONX86),
                   Environment("CommonProgramW6432")};
  const std::string own = ExeFolder();
  char backups[1024] = "";
  Backup_GetDirectory(backups, sizeof backups);
  places.own = {own, backups};
  places.startMenus = {FolderPath(CSIDL_STARTMENU), FolderPath(CSIDL_COMMON_STARTMENU),
                       FolderPath(CSIDL_PROGRAMS), FolderPath(CSIDL_COMMON_PROGRAMS)};
  places.desktops = {desktop, commonDesktop};
  return places;
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const std::size_t length = std::strlen(suffix);
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (FoldLowerA(text[text.size() - length + i]) != FoldLowerA(suffix[i])) return false;
  return true;
}

// Links are small; a larger file is no link this reader takes.
constexpr DWORD kMaxLinkBytes = 1 << 16;

bool ReadStoredTarget(const std::string& path, std::string* target) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<unsigned char> bytes(kMaxLinkBytes);
  DWORD read = 0;
  const bool ok = ReadFile(file, bytes.data(), kMaxLinkBytes, &read, nullptr) && read < kMaxLinkBytes;
  CloseHandle(file);
  return ok && ShellLink_LocalTarget(bytes.data(), read, target);
}

// One COM link object for the whole search: loading a link costs far less than creating one.
class LinkReader {
 public:
  LinkReader() { session_.Create(); }

  // The stored target, without resolving: a search for a moved target could name another program.
  // Read from the file's bytes where they hold it; the link object takes far longer per link.
  std::string Target(const std::string& path) {
    std::string stored;
    if (ReadStoredTarget(path, &stored)) return stored;
    if (!session_.file()) return std::string();
    std::wstring wide;
    if (!Text_ToWide(path, CP_ACP, &wide) || FAILED(session_.file()->Load(wide.c_str(), STGM_READ)))
      return std::string();
    char target[MAX_PATH * 2] = "";
    WIN32_FIND_DATAA found;
    if (FAILED(session_.link()->GetPath(target, sizeof target, &found, SLGP_RAWPATH))) return std::string();
    char expanded[MAX_PATH * 2] = "";
    const DWORD length = ExpandEnvironmentStringsA(target, expanded, sizeof expanded);
    return length > 0 && length <= sizeof expanded ? std::string(expanded) : std::string(target);
  }

 private:
  ShellLinkSession session_;
};

// Whether a folder may be listed: in tests, a folder that cannot be (Wine lets the test user read
// everything).
bool Listed(const std::string& folder) {
  for (const std::string& unreadable : unreadableForTests)
    if (Leftover_SamePath(Leftover_NormalPath(folder), Leftover_NormalPath(unreadable))) return false;
  return true;
}

class Walker {
 public:
  Walker(LinkReader& links, const LeftoverProgress& progress) : links_(links), progress_(progress) {}
  bool cancelled() const { return cancelled_; }

  // Every file below folder (links as files, never entered), shortcuts with their targets. What
  // cannot be read (a folder that cannot be listed, a name the code page cannot spell or that ends in
  // a dot or blank, which no call can reach) is listed as unread, by the folder that holds it.
  void Walk(const std::string& folder, bool recurse, std::vector<LeftoverShortcut>* files) {
    if (cancelled_) return;
    if (!Listed(folder)) {
      files->push_back({folder, "", false});
      return;
    }
    LeftoverFsListing listing(folder);
    if (!listing.opened()) {
      if (listing.error() != ERROR_FILE_NOT_FOUND && listing.error() != ERROR_PATH_NOT_FOUND)
        files->push_back({folder, "", false});
      return;
    }
    std::vector<std::string> subfolders;
    bool unread = false;
    while (listing.Next()) {
      const WIN32_FIND_DATAA& found = listing.found();
      const std::size_t length = std::strlen(found.cFileName);
      if (std::strpbrk(found.cFileName, "?*") || found.cFileName[length - 1] == '.' ||
          found.cFileName[length - 1] == ' ') {
        unread = true;
        continue;
      }
      const std::string path = folder + "\\" + found.cFileName;
      const bool link = LeftoverFs_IsLink(found.dwFileAttributes);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link) {
        if (recurse) subfolders.push_back(path);
        continue;
      }
      if (++files_ % kFilesBetweenProgress == 0 && progress_ && !progress_(folder)) {
        cancelled_ = true;
        break;
      }
      files->push_back({path, !link && EndsWithNoCase(path, ".lnk") ? links_.Target(path) : std::string()});
    }
    if (!cancelled_ && listing.error() != ERROR_NO_MORE_FILES) unread = true;
    if (unread) files->push_back({folder, "", false});
    for (const std::string& subfolder : subfolders) Walk(subfolder, true, files);
  }

 private:
  LinkReader& links_;
  const LeftoverProgress& progress_;
  bool cancelled_ = false;
  unsigned files_ = 0;
};

// The key `path` below a numbered root, opened for reading in the root's view; null when the root is
// missing on this machine or the key cannot be opened.
RegKey OpenKey(int root, const std::string& path) {
  const RegRoot at = UninstallSource_RegRoot(root);
  RegKey key;
  if (!at.key || RegOpenKeyExA(at.key, path.c_str(), 0, KEY_READ | at.view, key.receive()) != ERROR_SUCCESS)
    key.release();  // a refused open leaves nothing to close
  return key;
}

// A text value as the list reads it (expanded, whatever its length); empty when there is none.
std::string QueryText(HKEY key, const char* name) {
  char* text = REG_DupValue(key, name);
  if (!text) return std::string();
  const std::string data = text;
  free(text);
  return data;
}

void ReadAppPaths(int root, std::vector<LeftoverAppPath>* appPaths) {
  const RegKey key = OpenKey(root, kLeftoverAppPathsKey);
  if (!key) return;
  char name[kKeyNameBytes];
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof name;
    const LONG status = RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) continue;
    RegKey sub;
    if (RegOpenKeyExA(key, name, 0, KEY_READ | UninstallSource_RegRoot(root).view, sub.receive()) !=
        ERROR_SUCCESS)
      continue;
    appPaths->push_back({root, std::string(kLeftoverAppPathsKey) + "\\" + name, QueryText(sub, nullptr)});
  }
}

void ReadRunValues(int root, std::vector<LeftoverRunValue>* runValues) {
  const RegKey key = OpenKey(root, kLeftoverRunKey);
  if (!key) return;
  std::vector<char> name(16384);
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    const LONG status = RegEnumValueA(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) continue;
    const std::string valueName(name.data(), length);
    runValues->push_back({root, kLeftoverRunKey, valueName, QueryText(key, valueName.c_str())});
  }
}

// The icon an entry names in its key, for entries whose row has not been drawn yet.
std::string DisplayIcon(const UninstallItem& item) {
  if (item.tcsIconPath) return item.tcsIconPath;
  RegKey key;
  if (UninstallSource_OpenKey(item.nSource, item.tcsKeyName, KEY_QUERY_VALUE, key.receive()) != ERROR_SUCCESS)
    return std::string();
  return QueryText(key, "DisplayIcon");
}

// Whether a value is there but is no text the program can read (another type, say).
bool PresentButUnread(HKEY key, const char* name, const std::string& text) {
  return text.empty() && RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Every other entry of the uninstall keys, listed or not: an entry the list leaves out (no uninstall
// command, a system component) still names a program's folder. An entry that cannot be opened, or
// whose places cannot be read, is marked unreadable: what bears its names is then kept careful.
void ReadRegistered(const LeftoverProgram& program, std::vector<LeftoverProgram>* others) {
  for (int source = 0; source < kUninstallSourceCount; ++source) {
    RegKey uninstall;
    if (UninstallSource_OpenKey(source, nullptr, KEY_READ, uninstall.receive()) != ERROR_SUCCESS) continue;
    char name[kKeyNameBytes];
    for (DWORD index = 0;; ++index) {
      DWORD length = sizeof name;
      const LONG status = RegEnumKeyExA(uninstall, index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) break;
      if (status != ERROR_SUCCESS) continue;
      if (source == program.source && STR_CompareNoCaseA(name, program.keyName.c_str()) == 0) continue;
      LeftoverProgram other;
      other.keyName = name;
      other.source = source;
      RegKey entry;
      if (RegOpenKeyExA(uninstall, name, 0, KEY_QUERY_VALUE | UninstallSource_RegRoot(source).view,
                        entry.receive()) != ERROR_SUCCESS) {
        other.unreadable = true;
        others->push_back(other);
        continue;
      }
      other.displayName = QueryText(entry, "DisplayName");
      other.publisher = QueryText(entry, "Publisher");
      other.installLocation = QueryText(entry, "InstallLocation");
      other.uninstallString = QueryText(entry, "UninstallString");
      other.iconPath = QueryText(entry, "DisplayIcon");
      other.unreadable = PresentButUnread(entry, "InstallLocation", other.installLocation) ||
                         PresentButUnread(entry, "UninstallString", other.uninstallString) ||
                         PresentButUnread(entry, "DisplayIcon", other.iconPath);
      others->push_back(other);
    }
  }
}

bool Exists(const std::string& path, bool folder) {
  const DWORD attributes = GetFileAttributesA(Reach(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

std::wstring Wide(const std::string& text) {
  std::wstring wide;
  return Text_ToWide(text, CP_ACP, &wide) ? wide : std::wstring();
}

// Empty when the code page cannot spell it: a name spelt with '?' in its place is another name.
std::string Narrow(const std::wstring& wide) {
  std::string text;
  return Text_FromWide(wide, CP_ACP, &text) ? text : std::string();
}

std::string ExpandText(const std::string& text) {
  const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (needed == 0) return text;
  std::vector<char> expanded(needed + 1);
  const DWORD length = ExpandEnvironmentStringsA(text.c_str(), expanded.data(), needed + 1);
  return length > 0 && length <= needed + 1 ? std::string(expanded.data()) : text;
}

std::string LongName(const std::string& path) {
  const std::wstring wide = Wide(Reach(path));
  if (wide.empty()) return std::string();
  const DWORD needed = GetLongPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0) return std::string();
  std::wstring longPath(needed, L'\0');
  const DWORD length = GetLongPathNameW(wide.c_str(), &longPath[0], needed);
  if (length == 0 || length >= needed) return std::string();
  longPath.resize(length);
  return Narrow(longPath);
}

// Volume serial and file index: one for every spelling of one place (a junction, a second drive letter,
// a share of this machine). The handle opens a junction's target, not the junction.
bool Identity(const std::string& path, PlaceId* id) {
  const std::wstring wide = Wide(Reach(path));
  if (wide.empty()) return false;
  HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) return false;
  id->volume = information.dwVolumeSerialNumber;
  id->file = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

// The file index alone, which the system tells without asking for the volume's serial (under Wine
// that question goes to another process and costs several times the open): only places that share
// an index are asked for their whole identity. Where the call is missing or refused, the index of
// the whole identity.
bool FileIndex(const std::string& path, std::uint64_t* index) {
  using QueryInformationFile = LONG(WINAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, ULONG);
  static const auto query = reinterpret_cast<QueryInformationFile>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
  constexpr ULONG kFileInternalInformation = 6;  // the file index, as GetFileInformationByHandle gives it
  if (query) {
    const std::wstring wide = Wide(Reach(path));
    if (wide.empty()) return false;
    HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    IO_STATUS_BLOCK status = {};
    LARGE_INTEGER internal = {};
    const bool known = query(handle, &status, &internal, sizeof internal, kFileInternalInformation) >= 0;
    CloseHandle(handle);
    if (known) {
      *index = static_cast<std::uint64_t>(internal.QuadPart);
      return true;
    }
  }
  PlaceId id;
  if (!Identity(path, &id)) return false;
  *index = id.file;
  return true;
}

bool SearchProgram(const std::string& name, std::string* fullPath) {
  char found[MAX_PATH * 2] = "";
  char* file = nullptr;
  const DWORD length = SearchPathA(nullptr, name.c_str(), ".exe", sizeof found, found, &file);
  if (length == 0 || length >= sizeof found) return false;
  *fullPath = found;
  return true;
}

// The machine as the rules see it: its places, every other registered entry, and its answers.
LeftoverFacts MachineFacts(const LeftoverProgram& program) {
  LeftoverFacts facts;
  facts.program = program;
  facts.places = placesForTests ? *placesForTests : MachinePlaces();
  facts.folderExists = [](const std::string& path) { return Exists(path, true); };
  facts.fileExists = [](const std::string& path) { return Exists(path, false); };
  facts.keyExists = [](int root, const std::string& path) { return OpenKey(root, path) != nullptr; };
  facts.searchProgram = SearchProgram;
  facts.system.expand = ExpandText;
  facts.system.longName = LongName;
  facts.system.identity = Identity;
  facts.system.fileIndex = FileIndex;
  for (int root = 0; root < kUninstallSourceCount; ++root)
    if (UninstallSource_Available(root)) facts.roots.push_back(root);
  return facts;
}

// Still installed: the entry is listed (a display name and an uninstall command), its uninstaller is
// there and it is not suspicious.
bool StillInstalled(const LeftoverProgram& program) {
  RegKey key;
  if (program.keyName.empty() || UninstallSource_OpenKey(program.source, program.keyName.c_str(),
                                                         KEY_QUERY_VALUE, key.receive()) != ERROR_SUCCESS)
    return false;
  char* name = REG_DupValue(key, "DisplayName");
  char* command = REG_DupValue(key, "UninstallString");
  key.reset();
  bool installed = false;
  if (name && command && !IsSuspiciousUninstallString(command)) {
    const LaunchTarget target = Launch_FindTarget(command);
    installed = target.error == 0 && Exists(target.program, false);
  }
  free(name);
  free(command);
  return installed;
}

// A key the machine shares between its 32- and 64-bit views is found through both: it stays listed
// once, in the view of the program's own entry (the 32-bit one for an entry of the current user).
// Removing it twice would fail on the second, and undo the first.
void ListSharedKeysOnce(int programSource, std::vector<LeftoverItem>* items) {
  const int drop = programSource == kSourceMachine64 ? kSourceMachine : kSourceMachine64;
  const int keep = drop == kSourceMachine ? kSourceMachine64 : kSourceMachine;
  std::vector<LeftoverItem> listed;
  for (const LeftoverItem& item : *items) {
    bool shared = false;
    if (Leftover_IsRegistry(item) && item.root == drop) {
      for (const LeftoverItem& other : *items)
        shared = shared ||
                 (other.root == keep && other.kind == item.kind && STR_EqualNoCase(other.path, item.path) &&
                  STR_EqualNoCase(other.valueName, item.valueName));
      shared = shared && UninstallSource_SameKey(drop, keep, item.path.c_str());
    }
    if (!shared) listed.push_back(item);
  }
  items->swap(listed);
}

// What the traces name as created and still as they left it, each by one folded spelling: a path;
// "<root>|<key>"; "<root>|<key>|<value name>".
std::string TracedKeyId(int root, const std::string& path) {
  return std::to_string(root) + "|" + CaseFold_Utf8(path);
}

// Whether a folder holds anything (at any depth) that is not in asLeft: a file or folder the traces
// do not name, a link (never followed), or a folder that cannot be listed.
bool FolderHoldsOther(const std::string& folder, const std::set<std::string>& asLeft) {
  WIN32_FIND_DATAW data = {};
  HANDLE find = FindFirstFileW(TraceWalk_WidePath(folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() != ERROR_FILE_NOT_FOUND;
  bool other = false;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::string child = folder + "\\" + TraceWalk_Utf8(name);
    const DWORD attributes = LeftoverFs_Seen(child, data.dwFileAttributes);
    other = !asLeft.count(CaseFold_Utf8(child)) || LeftoverFs_IsLink(attributes) ||
            ((attributes & FILE_ATTRIBUTE_DIRECTORY) && FolderHoldsOther(child, asLeft));
  } while (!other && FindNextFileW(find, &data));
  if (!other && GetLastError() != ERROR_NO_MORE_FILES) other = true;
  FindClose(find);
  return other;
}

// The same for a key: a value or subkey the traces do not name, or a key that cannot be read.
bool KeyHoldsOther(int root, const std::string& path, const std::set<std::string>& asLeft) {
  const RegRoot at = UninstallSource_RegRoot(root);
  RegKey key;
  if (!at.key || RegOpenKeyExW(at.key, TraceWalk_Wide(path).c_str(), 0, KEY_READ | at.view, key.receive()) !=
                     ERROR_SUCCESS)
    return true;
  bool other = false;
  wchar_t name[16384];
  for (DWORD index = 0; !other; ++index) {
    DWORD length = 16384;
    const LONG status = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    other =
        status != ERROR_SUCCESS || !asLeft.count(TracedKeyId(root, path) + "|" +
                                                 CaseFold_Utf8(TraceWalk_Utf8(std::wstring(name, length))));
  }
  for (DWORD index = 0; !other; ++index) {
    DWORD length = 256;
    const LONG status = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    const std::string child = path + "\\" + TraceWalk_Utf8(std::wstring(name, length));
    other = status != ERROR_SUCCESS || !asLeft.count(TracedKeyId(root, child)) ||
            KeyHoldsOther(root, child, asLeft);
  }
  return other;
}

// The traces of the program's entry, with every created folder and key that holds anything they do
// not name as created and unchanged counted as changed (it may hold the user's work).
void ReadTraces(const LeftoverProgram& program, std::vector<TraceEvidence>* traced) {
  if (program.keyName.empty() || !TraceEvidence_ForEntry(program.source, program.keyName, traced)) return;
  std::set<std::string> asLeft;
  for (const TraceEvidence& item : *traced) {
    if (item.state != TraceEvidenceState::kAsLeft) continue;
    const TraceRecord& record = item.record;
    switch (record.kind) {
      case TraceRecordKind::kCreatedFolder:
      case TraceRecordKind::kCreatedFile:
        asLeft.insert(CaseFold_Utf8(record.path));
        break;
      case TraceRecordKind::kCreatedKey:
        asLeft.insert(TracedKeyId(record.root, record.path));
        break;
      case TraceRecordKind::kCreatedValue:
        asLeft.insert(TracedKeyId(record.root, record.path) + "|" + CaseFold_Utf8(record.name));
        break;
      default:
        break;
    }
  }
  for (TraceEvidence& item : *traced) {
    if (item.state != TraceEvidenceState::kAsLeft || item.bookkeeping) continue;
    if ((item.record.kind == TraceRecordKind::kCreatedFolder && FolderHoldsOther(item.record.path, asLeft)) ||
        (item.record.kind == TraceRecordKind::kCreatedKey &&
         KeyHoldsOther(item.record.root, item.record.path, asLeft)))
      item.state = TraceEvidenceState::kChanged;
  }
}

bool FindLeftovers(const LeftoverProgram& program, std::vector<LeftoverItem>* items,
                   const LeftoverProgress& progress, bool* stillInstalled) {
  LeftoverFacts facts = MachineFacts(program);
  if (progress && !progress("the uninstall keys")) return false;
  ReadRegistered(program, &facts.others);
  RegKey entry;
  facts.entryKeyExists =
      !program.keyName.empty() && UninstallSource_OpenKey(program.source, program.keyName.c_str(), KEY_READ,
                                                          entry.receive()) == ERROR_SUCCESS;
  entry.reset();
  facts.stillInstalled = facts.entryKeyExists && StillInstalled(program);
  if (stillInstalled) *stillInstalled = facts.stillInstalled;

  LinkReader links;
  Walker walker(links, progress);
  // A Start menu inside another (Programs inside Start Menu) is walked once, as part of the outer one.
  for (const std::string& menu : facts.places.startMenus) {
    if (menu.empty()) continue;
    bool inner = false;
    for (const std::string& outer : facts.places.startMenus)
      inner = inner || (!outer.empty() && outer.size() < menu.size() &&
                        Leftover_IsInside(Leftover_NormalPath(menu), Leftover_NormalPath(outer)));
    if (inner) continue;
    if (progress && !progress(menu)) return false;
    walker.Walk(menu, true, &facts.startMenuFiles);
  }
  for (const std::string& desktop : facts.places.desktops)
    if (!desktop.empty()) walker.Walk(desktop, false, &facts.desktopFiles);
  if (walker.cancelled()) return false;

  if (progress && !progress("the registry")) return false;
  for (int root : facts.roots) {
    ReadAppPaths(root, &facts.appPaths);
    ReadRunValues(root, &facts.runValues);
  }
  if (progress && !progress("the traces")) return false;
  ReadTraces(program, &facts.traced);
  *items = Leftover_Decide(facts);
  ListSharedKeysOnce(program.source, items);
  return true;
}

}  // namespace

LeftoverProgram LeftoverScan_Capture(const UninstallItem& item) {
  LeftoverProgram program;
  program.keyName = Text(item.tcsKeyName);
  program.source = item.nSource;
  program.displayName = Text(item.tcsDisplayName);
  program.publisher = Text(item.tcsPublisher);
  program.installLocation = Text(item.tcsInstallLocation);
  program.uninstallString = Text(item.tcsUninstallString);
  program.iconPath = DisplayIcon(item);
  return program;
}

bool LeftoverScan_Find(const LeftoverProgram& program, std::vector<LeftoverItem>* items,
                       const LeftoverProgress& progress, bool* stillInstalled) {
  try {
    std::vector<LeftoverItem> found;
    bool installed = false;
    if (!FindLeftovers(program, &found, progress, &installed)) return false;
    *items = std::move(found);
    if (stillInstalled) *stillInstalled = installed;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

LeftoverPlaces LeftoverScan_Places() { return placesForTests ? *placesForTests : MachinePlaces(); }

LeftoverFacts LeftoverScan_GuardFacts() {
  LeftoverFacts facts = MachineFacts(LeftoverProgram());
  ReadRegistered(LeftoverProgram(), &facts.others);
  return facts;
}

void LeftoverScan_SetAliasesForTests(const std::vector<std::pair<std::string, std::string>>& aliases) {
  aliasesForTests = aliases;
}

void LeftoverScan_SetUnreadableForTests(const std::vector<std::string>& folders) {
  unreadableForTests = folders;
}

void LeftoverScan_SetPlacesForTests(const LeftoverPlaces* places) {
  placesForTests.reset(places ? new LeftoverPlaces(*places) : nullptr);
}
