/*
 * Supplies the Windows side of a recording. TraceDiskFolders lists folders with FindFirstFileExW.
 * TraceMachineRegistry opens each place as a MachineKey, which asks RegQueryInfoKey once and
 * answers the walk from those counts. MachinePlaces builds the folders, skipped folders and
 * registry places from shell folders, the environment and the running program.
 * TraceSnapshotFileOut and TraceSnapshotFileIn move the snapshot through one 64 KiB buffer each.
 * Paths go to the API as UTF-16, with the long-path prefix where they are long.
 */
#include "workflows/trace_walk_win.h"

#include <shlobj.h>

#include <algorithm>

#include "backup/backup_file_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"

namespace {

// 65536 bytes: writes reach the file in chunks of at least this size, and reads take up to this
// much at a time.
constexpr std::size_t kSnapshotBuffer = 1 << 16;
// Not named by the headers of the oldest Windows this builds for; the fast listing falls back.
constexpr int kFindExInfoBasic = 1;
constexpr DWORD kFindFirstExLargeFetch = 2;

// When set, TraceWalk_Places returns a copy of these instead of the machine's places.
std::unique_ptr<TracePlaces> placesForTests;

// Gives an empty string both for a zero length and for text that cannot be converted.
std::string Utf8(const wchar_t* wide, int length) {
  std::string text;
  if (length <= 0 ||
      !Text_FromWide(std::wstring_view(wide, static_cast<std::size_t>(length)), CP_UTF8, &text))
    return std::string();
  return text;
}

// High part shifted up 32 bits: high 1 and low 5 give 4294967301.
std::uint64_t Number(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A key, with what RegQueryInfoKey says of it asked once when it is opened: the walk needs its time,
// its counts and the room its names and data take, and each question is a trip to the registry.
class MachineKey : public TraceKey {
 public:
  // Null when the key's information cannot be read.
  static std::unique_ptr<MachineKey> Make(HKEY key, REGSAM view) {
    auto made = std::unique_ptr<MachineKey>(new MachineKey(key, view));
    FILETIME time = {};
    // One call fills the subkey and value counts, the longest value name in characters (without
    // its terminator), the largest data in bytes and the last-write time.
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &made->subkeys_, nullptr, nullptr, &made->values_,
                         &made->nameMax_, &made->dataMax_, nullptr, &time) != ERROR_SUCCESS)
      return nullptr;
    made->time_ = Number(time);
    return made;
  }

  // Answers from what Make read, so changes after the key was opened are not seen here.
  bool Info(std::uint64_t* lastWrite, std::uint32_t* valueCount) override {
    *lastWrite = time_;
    *valueCount = values_;
    return true;
  }

  bool Values(std::vector<TraceValueItem>* values) override {
    values->clear();
    // One more character for the terminator, which RegEnumValueW counts in the buffer size but not
    // in the length it returns.
    std::wstring name(nameMax_ + 1, L'\0');
    std::string data(dataMax_, '\0');
    // The count read at opening bounds the loop. Values removed since then end it early through
    // ERROR_NO_MORE_ITEMS, and values added beyond the count are not read.
    for (DWORD index = 0; index < values_;) {
      DWORD nameLength = static_cast<DWORD>(name.size());
      DWORD dataSize = static_cast<DWORD>(data.size());
      DWORD type = 0;
      const LONG status =
          RegEnumValueW(key_, index, &name[0], &nameLength, nullptr, &type,
                        data.empty() ? nullptr : reinterpret_cast<BYTE*>(&data[0]), &dataSize);
      if (status == ERROR_NO_MORE_ITEMS) return true;
      if (status == ERROR_MORE_DATA) {
        // Grown since it was asked: more room, and the same value again.
        name.resize(name.size() * 2 + 256);
        data.resize(data.size() * 2 + 4096);
        continue;
      }
      if (status != ERROR_SUCCESS) return false;
      // Only the dataSize bytes the call returned are kept; the rest of the buffer is room.
      values->push_back({Utf8(name.data(), static_cast<int>(nameLength)), type, data.substr(0, dataSize)});
      ++index;
    }
    return true;
  }

  bool Subkeys(std::vector<std::string>* names) override {
    names->clear();
    names->reserve(subkeys_);
    // Registry key names are at most 255 characters, so 256 leaves room for the terminator.
    wchar_t name[256];
    for (DWORD index = 0; index < subkeys_; ++index) {
      DWORD length = 256;
      const LONG status = RegEnumKeyExW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) return true;
      if (status != ERROR_SUCCESS) return false;
      names->push_back(Utf8(name, static_cast<int>(length)));
    }
    return true;
  }

  std::unique_ptr<TraceKey> Open(const std::string& name, bool* link) override {
    *link = false;
    // view_ is passed on, so a subkey is read in the same registry view (32- or 64-bit) as its
    // parent.
    RegKey child;
    // Opened as a link, where it is one: then it is seen for what it is rather than followed.
    if (registryApi.openKey(key_, TraceWalk_Wide(name).c_str(), REG_OPTION_OPEN_LINK, KEY_READ | view_,
                            child.receive()) != ERROR_SUCCESS)
      return nullptr;
    std::unique_ptr<MachineKey> made = Make(child.release(), view_);
    if (!made) return nullptr;
    // A link holds one value, its target, and nothing below it: only such a key needs the question.
    DWORD type = REG_NONE;
    // For a link, null is returned with *link set, so the walk records the key but does not enter
    // it.
    if (made->values_ == 1 && made->subkeys_ == 0 &&
        RegQueryValueExW(made->key_, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) ==
            ERROR_SUCCESS &&
        type == REG_LINK) {
      *link = true;
      return nullptr;
    }
    return made;
  }

 private:
  MachineKey(HKEY key, REGSAM view) : key_(key), view_(view) {}
  RegKey key_;
  REGSAM view_;
  DWORD subkeys_ = 0;
  DWORD values_ = 0;
  DWORD nameMax_ = 0;
  DWORD dataMax_ = 0;
  std::uint64_t time_ = 0;
};

std::string FolderPath(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  // An empty result makes the place drop out, since empty folders are removed from the list below.
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::string();
  return TraceWalk_Utf8(path);
}

std::string KnownFolderPath(const GUID& id) {
  using GetKnownFolderPath = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);
  // Looked up at run time, so the program still loads where shell32 lacks the function; the path
  // is empty then.
  const auto get = reinterpret_cast<GetKnownFolderPath>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("shell32.dll"), "SHGetKnownFolderPath")));
  if (!get) return std::string();
  PWSTR wide = nullptr;
  std::string path;
  if (SUCCEEDED(get(id, 0, nullptr, &wide)) && wide) path = TraceWalk_Utf8(wide);
  // Freed whenever the call handed back memory, whether or not it succeeded.
  if (wide) CoTaskMemFree(wide);
  return path;
}

std::string Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2] = L"";
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
  // A length at or beyond the buffer is the size that would be needed, so the value is treated as
  // absent.
  return length > 0 && length < MAX_PATH * 2 ? TraceWalk_Utf8(value) : std::string();
}

std::string Trimmed(std::string path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

std::string Folder(const std::string& parent, const char* child) {
  // An empty parent gives an empty path, never a bare "\child".
  return parent.empty() ? std::string() : Trimmed(parent) + "\\" + child;
}

std::string OwnFolder() {
  wchar_t path[MAX_PATH * 2] = L"";
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) return std::string();
  const std::string exe = TraceWalk_Utf8(path);
  // The folder of the running executable, without its trailing backslash.
  return exe.substr(0, exe.find_last_of('\\'));
}

// Judged by whether the 64-bit machine uninstall source is available.
bool IsWow64() { return UninstallSource_Available(kSourceMachine64); }

TracePlaces MachinePlaces() {
  static const GUID kLocalAppDataLow = {
      0xA520A1A4, 0x1780, 0x4FF6, {0xBD, 0x18, 0x16, 0x73, 0x43, 0xC5, 0xAF, 0x16}};
  TracePlaces places;
  const std::string windows = FolderPath(CSIDL_WINDOWS);
  const std::string local = FolderPath(CSIDL_LOCAL_APPDATA);
  const std::string system = FolderPath(CSIDL_SYSTEM);
  places.folders = {FolderPath(CSIDL_PROGRAM_FILES),
                    FolderPath(CSIDL_COMMON_APPDATA),
                    FolderPath(CSIDL_APPDATA),
                    local,
                    KnownFolderPath(kLocalAppDataLow),
                    FolderPath(CSIDL_STARTMENU),
                    FolderPath(CSIDL_COMMON_STARTMENU),
                    FolderPath(CSIDL_DESKTOPDIRECTORY),
                    FolderPath(CSIDL_COMMON_DESKTOPDIRECTORY),
                    system,
                    FolderPath(CSIDL_FONTS),
                    Folder(windows, "Installer")};
  // Each folder here gets the bookkeeping subfolders below added to the skip list.
  std::vector<std::string> systemFolders = {system};
  if (IsWow64()) {
    places.folders.push_back(Environment(L"ProgramW6432"));
    // The 64-bit system folder: a 32-bit program that names "System32" gets the 32-bit one.
    const std::string native = Folder(windows, "Sysnative");
    places.folders.push_back(native);
    systemFolders.push_back(native);
  }
  wchar_t temp[MAX_PATH + 1] = L"";
  const DWORD tempLength = GetTempPathW(MAX_PATH + 1, temp);
  char backups[MAX_PATH * 2] = "";
  Backup_GetDirectory(backups, sizeof backups);
  // GetTempPathW ends its path in a backslash, which Trimmed removes, as the other entries lack
  // one.
  places.skip = {tempLength ? Trimmed(TraceWalk_Utf8(temp)) : std::string(), Folder(local, "Temp"),
                 Folder(windows, "Temp"), FolderPath(CSIDL_INTERNET_CACHE), FolderPath(CSIDL_COOKIES),
                 FolderPath(CSIDL_HISTORY), Folder(local, "Microsoft\\Windows\\Explorer"),
                 Folder(local, "Microsoft\\Windows\\Caches"), Folder(local, "Microsoft\\Windows\\WebCache"),
                 Folder(local, "Microsoft\\Windows\\INetCache"),
                 Folder(local, "Microsoft\\Windows\\INetCookies"), Folder(local, "D3DSCache"), OwnFolder(),
                 // The backups folder may not be the program's (tests point it elsewhere).
                 Trimmed(backups)};
  // The system's own bookkeeping, which changes all the time and belongs to no installer.
  for (const std::string& folder : systemFolders)
    for (const char* child :
         {"config", "LogFiles", "winevt", "wdi", "sru", "catroot2", "wbem\\Repository", "wbem\\Logs"})
      places.skip.push_back(Folder(folder, child));
  // Each listed folder on a drive letter adds that drive's recycle bins: "C:\Program Files" adds
  // "C:\$Recycle.Bin", "C:\RECYCLER" and "C:\Recycled". The size check keeps empty entries out.
  for (const std::string& folder : places.folders)
    if (folder.size() > 3 && folder[1] == ':')
      for (const char* bin : {"\\$Recycle.Bin", "\\RECYCLER", "\\Recycled"})
        places.skip.push_back(folder.substr(0, 2) + bin);
  // Failed lookups left empty paths; they are dropped here and the order is kept.
  std::vector<std::string> folders;
  for (const std::string& folder : places.folders)
    if (!folder.empty()) folders.push_back(folder);
  places.folders = folders;

  // This program's settings, and Wine's own (where the program runs under Wine), which Wine rewrites
  // as programs start and which no installer on Windows writes.
  const std::vector<std::string> software = {"Software\\Wow6432Node", "Software\\Vemo Reverezaviv",
                                             "Software\\Wine"};
  // The same skip list serves the default view and, where there is one, the 64-bit view.
  places.keys.push_back({kTraceHKLM, "Software", software});
  if (IsWow64()) places.keys.push_back({kTraceHKLM64, "Software", software});
  places.keys.push_back({kTraceHKCU, "Software", {"Software\\Vemo Reverezaviv", "Software\\Wine"}});
  // Walked whole, with nothing skipped.
  places.keys.push_back({kTraceHKLM, "System\\CurrentControlSet\\Services", {}});
  return places;
}

}  // namespace

std::wstring TraceWalk_Wide(const std::string& utf8) { return Text_Wide(utf8, CP_UTF8); }

std::string TraceWalk_Utf8(const std::wstring& wide) {
  return Utf8(wide.data(), static_cast<int>(wide.size()));
}

std::wstring TraceWalk_WidePath(const std::string& path) {
  std::wstring wide = TraceWalk_Wide(path);
  // Paths of 248 characters or more get the long-path prefix unless they already have it.
  // "\\server\share" becomes "\\?\UNC\server\share".
  if (wide.size() >= MAX_PATH - 12 && wide.compare(0, 4, L"\\\\?\\") != 0) {
    if (wide.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + wide.substr(2);
    return L"\\\\?\\" + wide;
  }
  return wide;
}

TraceListing TraceDiskFolders::List(const std::string& folder, std::vector<TraceFileItem>* items) {
  items->clear();
  // Matches every name in the folder; the prefix is added to the whole pattern when it is long.
  const std::wstring pattern = TraceWalk_WidePath(folder + "\\*");
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileExW(pattern.c_str(), static_cast<FINDEX_INFO_LEVELS>(kFindExInfoBasic), &found,
                                 FindExSearchNameMatch, nullptr, kFindFirstExLargeFetch);
  // Where the basic level or the large-fetch flag is refused, the listing is tried again with the
  // standard level and no flags.
  if (find == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)
    find = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &found, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(TraceWalk_WidePath(folder).c_str());
    // No folder at the path, or a file in its place, counts as missing.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return TraceListing::kMissing;
    // A folder with nothing in it at all (a drive root) is listed; one that refuses is not.
    return error == ERROR_FILE_NOT_FOUND ? TraceListing::kListed : TraceListing::kUnreadable;
  }
  do {
    // Skips "." and "..", and only those, not other names that begin with a dot.
    if (found.cFileName[0] == L'.' &&
        (found.cFileName[1] == 0 || (found.cFileName[1] == L'.' && found.cFileName[2] == 0)))
      continue;
    TraceFileItem item;
    item.name = TraceWalk_Utf8(found.cFileName);
    item.attributes = found.dwFileAttributes;
    item.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    item.time = Number(found.ftLastWriteTime);
    items->push_back(std::move(item));
  } while (FindNextFileW(find, &found));
  // Only ERROR_NO_MORE_FILES means the end was reached. Any other error stops a listing part way,
  // which is reported as unreadable.
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(find);
  return complete ? TraceListing::kListed : TraceListing::kUnreadable;
}

std::unique_ptr<TraceKey> TraceMachineRegistry::OpenPlace(int root, const std::string& path, bool* missing) {
  *missing = false;
  const RegRoot place = UninstallSource_RegRoot(root);
  // A root with no key gives null with *missing false: unreadable rather than missing.
  if (!place.key) return nullptr;
  RegKey key;
  const LONG status =
      registryApi.openKey(place.key, TraceWalk_Wide(path).c_str(), 0, KEY_READ | place.view, key.receive());
  if (status != ERROR_SUCCESS) {
    *missing = status == ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  return MachineKey::Make(key.release(), place.view);
}

TracePlaces TraceWalk_MachinePlaces() { return MachinePlaces(); }

void TraceWalk_SetPlacesForTests(const TracePlaces* places) {
  placesForTests = places ? std::make_unique<TracePlaces>(*places) : nullptr;
}

TracePlaces TraceWalk_Places() { return placesForTests ? *placesForTests : MachinePlaces(); }

TraceSnapshotFileOut::~TraceSnapshotFileOut() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool TraceSnapshotFileOut::Open(const std::string& path) {
  // CREATE_ALWAYS empties a file already at the path. Readers may open it while it is written.
  file_ = CreateFileW(TraceWalk_WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  buffer_.reserve(kSnapshotBuffer);
  return file_ != INVALID_HANDLE_VALUE;
}

bool TraceSnapshotFileOut::Write(std::string_view bytes) {
  if (failed_ || file_ == INVALID_HANDLE_VALUE) return false;
  buffer_.append(bytes);
  // Below the buffer size nothing reaches the file yet, so a write failure shows only on a later
  // Write or on Close.
  if (buffer_.size() < kSnapshotBuffer) return true;
  DWORD written = 0;
  // A failure sticks: every later Write and Close returns false.
  failed_ = !WriteFile(file_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &written, nullptr) ||
            written != buffer_.size();
  buffer_.clear();
  return !failed_;
}

bool TraceSnapshotFileOut::Close() {
  if (file_ == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  if (!failed_ && !buffer_.empty())
    failed_ = !WriteFile(file_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &written, nullptr) ||
              written != buffer_.size();
  buffer_.clear();
  // The close's own failure counts as well, and file_ is reset so a second Close returns false.
  failed_ = !CloseHandle(file_) || failed_;
  file_ = INVALID_HANDLE_VALUE;
  return !failed_;
}

// Close may run twice: it resets file_ and the buffer, so the second call does nothing.
TraceSnapshotFileIn::~TraceSnapshotFileIn() { Close(); }

void TraceSnapshotFileIn::Close() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  buffer_.clear();
  at_ = 0;
}

bool TraceSnapshotFileIn::Open(const std::string& path) {
  file_ = CreateFileW(TraceWalk_WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  return file_ != INVALID_HANDLE_VALUE;
}

bool TraceSnapshotFileIn::Read(char* out, std::size_t size) {
  while (size > 0) {
    if (at_ == buffer_.size()) {
      if (file_ == INVALID_HANDLE_VALUE) return false;
      buffer_.resize(kSnapshotBuffer);
      DWORD read = 0;
      // Zero bytes read means the end of the file, so a request that runs past the end fails.
      // Bytes already copied to out stay there.
      if (!ReadFile(file_, &buffer_[0], static_cast<DWORD>(buffer_.size()), &read, nullptr) || read == 0) {
        buffer_.clear();
        at_ = 0;
        return false;
      }
      buffer_.resize(read);
      at_ = 0;
    }
    // A request can span refills: asking 10 with 4 bytes left takes 4, reads the next chunk, then
    // takes 6.
    const std::size_t take = std::min(size, buffer_.size() - at_);
    std::copy(buffer_.data() + at_, buffer_.data() + at_ + take, out);
    out += take;
    size -= take;
    at_ += take;
  }
  return true;
}
