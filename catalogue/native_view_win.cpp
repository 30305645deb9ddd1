#include "catalogue/native_view_win.h"

#include "catalogue/native_view.h"
#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"

namespace {

using RedirectionFn = BOOL(WINAPI*)(PVOID*);
using RevertFn = BOOL(WINAPI*)(PVOID);

FARPROC Kernel32(const char* name) { return GetProcAddress(GetModuleHandleA("kernel32.dll"), name); }

// Asked of the system itself, never of the test hook pfnIsWow64: a 64-bit view faked in a 32-bit
// prefix has no 64-bit folders to reach.
bool ReallyUnderWow64() {
  static const bool wow64 = [] {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    const auto isWow64Process =
        reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(Kernel32("IsWow64Process")));
    BOOL result = FALSE;
    return isWow64Process && isWow64Process(GetCurrentProcess(), &result) && result;
  }();
  return wow64;
}

std::string WindowsDirectory() {
  char directory[MAX_PATH] = "";
  const UINT length = GetSystemWindowsDirectoryA(directory, sizeof directory);
  return length > 0 && length < sizeof directory ? std::string(directory, length) : std::string();
}

// Where the system says the file or folder opened at `path` lies, in its DOS spelling ("C:\..."); empty
// when it cannot be opened or named so. Missing before Windows Vista.
std::string FinalPath(const std::string& path) {
  using FinalPathFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  static const auto finalPath =
      reinterpret_cast<FinalPathFn>(reinterpret_cast<void*>(Kernel32("GetFinalPathNameByHandleW")));
  if (!finalPath) return std::string();
  const HANDLE file = CreateFileW(Text_Wide(path.c_str()).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = finalPath(file, &name[0], static_cast<DWORD>(name.size()), VOLUME_NAME_DOS);
  if (length >= name.size()) {
    name.resize(length);
    length = finalPath(file, &name[0], static_cast<DWORD>(name.size()), VOLUME_NAME_DOS);
  }
  CloseHandle(file);
  if (length == 0 || length >= name.size()) return std::string();
  name.resize(length);
  // "\\?\C:\..." names a drive; "\\?\UNC\..." a share, which no redirection touches.
  constexpr std::wstring_view kLocal = L"\\\\?\\";
  if (name.compare(0, kLocal.size(), kLocal) != 0 || name.compare(kLocal.size(), 4, L"UNC\\") == 0)
    return std::string();
  std::string narrow;
  return Text_FromWide(std::wstring_view(name).substr(kLocal.size()), CP_ACP, &narrow) ? narrow
                                                                                       : std::string();
}

}  // namespace

FileView FileView_OfSource(int source) {
  return source == kSourceMachine64 ? FileView::Native : FileView::Process;
}

bool FileView_IsRedirected(FileView view) { return view == FileView::Native && ReallyUnderWow64(); }

std::string FileView_Path(const std::string& path, FileView view) {
  if (!FileView_IsRedirected(view)) return path;
  static const std::string windows = WindowsDirectory();
  return SysnativePath(path, windows);
}

std::string FileView_Name(const std::string& path, FileView view) {
  if (!FileView_IsRedirected(view)) return path;
  static const std::string windows = WindowsDirectory();
  const std::string reached = FinalPath(path);
  // Only where WOW64 redirects; the user's spelling stays where the system names the same place.
  if (!LiesInWindowsDirectory(reached, windows) || STR_CompareNoCaseA(reached.c_str(), path.c_str()) == 0)
    return path;
  return reached;
}

std::string FileView_References(const char* text, FileView view) {
  return FileView_IsRedirected(view) ? ReferencesFor64BitView(text) : std::string(text);
}

FileViewScope::FileViewScope(FileView view) {
  if (!FileView_IsRedirected(view)) return;
  // Missing before Windows XP x64 / Server 2003 SP1, where there is no WOW64 to switch off either.
  const auto disable =
      reinterpret_cast<RedirectionFn>(reinterpret_cast<void*>(Kernel32("Wow64DisableWow64FsRedirection")));
  disabled_ = disable && disable(&previous_);
}

FileViewScope::~FileViewScope() {
  if (!disabled_) return;
  const auto revert =
      reinterpret_cast<RevertFn>(reinterpret_cast<void*>(Kernel32("Wow64RevertWow64FsRedirection")));
  if (revert) revert(previous_);
}
