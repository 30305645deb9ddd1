#include "catalogue/native_view_win.h"

#include "catalogue/native_view.h"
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
