#include "shell/shortcut_info_win.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// Everything obtained from COM, given back in the order it must be: the persist-file interface, the
// link, then COM itself. Releasing here covers every early return.
class ShellLinkSession {
 public:
  // A thread whose COM runs in another mode refuses the initialisation: then COM stays its caller's, and
  // uninitialising it here would tear it down under the caller.
  ShellLinkSession() : initialized_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ShellLinkSession() {
    if (file_) file_->Release();
    if (link_) link_->Release();
    if (initialized_) CoUninitialize();
  }
  ShellLinkSession(const ShellLinkSession&) = delete;
  ShellLinkSession& operator=(const ShellLinkSession&) = delete;

  bool Create() {
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link_)))) {
      link_ = nullptr;
      return false;
    }
    if (FAILED(link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_)))) {
      file_ = nullptr;
      return false;
    }
    return true;
  }
  IShellLinkA* link() const { return link_; }
  IPersistFile* file() const { return file_; }

 private:
  bool initialized_;
  IShellLinkA* link_ = nullptr;
  IPersistFile* file_ = nullptr;
};

}  // namespace

bool ParseShortcutInfo(const char* shortcutPath, char* targetPath) {
  ShellLinkSession session;
  if (!session.Create()) return false;

  WCHAR widePath[kShortcutPathSize];
  if (!MultiByteToWideChar(CP_ACP, 0, shortcutPath, -1, widePath, static_cast<int>(kShortcutPathSize)))
    return false;
  if (FAILED(session.file()->Load(widePath, STGM_READ))) return false;
  if (FAILED(session.link()->Resolve(nullptr, SLR_ANY_MATCH))) return false;

  WIN32_FIND_DATAA found;
  targetPath[0] = '\0';  // not every link object writes the buffer when there is no path
  const HRESULT got = session.link()->GetPath(targetPath, static_cast<int>(kShortcutPathSize), &found, 0);
  if (FAILED(got)) targetPath[0] = '\0';
  // A link to something that is no file answers with success and an empty path.
  return SUCCEEDED(got) && targetPath[0] != '\0';
}
