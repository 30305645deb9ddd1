/*
 * Writes shortcut files through the shell's link object. WriteLink sets up COM, creates the link,
 * lets the caller's fill step set its target and saves it through IPersistFile. The two public
 * functions differ only in that fill step, and a failed step skips saving.
 */
#include "tests/support/shell_link_win.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

template <typename Fill>
bool WriteLink(const std::string& linkPath, Fill fill) {
  const HRESULT init = CoInitialize(nullptr);
  bool saved = false;
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (fill(link) && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      WCHAR wide[MAX_PATH * 4];
      // Save takes a wide name, so the ANSI path is converted first. A path too long for the
      // buffer fails the conversion, and nothing is saved.
      if (MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH * 4))
        saved = SUCCEEDED(file->Save(wide, TRUE));
      file->Release();
    }
    link->Release();
  }
  // Only a successful CoInitialize is balanced, and that includes S_FALSE when COM was already set
  // up on this thread.
  if (SUCCEEDED(init)) CoUninitialize();
  return saved;
}

}  // namespace

bool WriteShortcut(const std::string& linkPath, const std::string& targetPath) {
  return WriteLink(linkPath, [&](IShellLinkA* link) { return SUCCEEDED(link->SetPath(targetPath.c_str())); });
}

bool WriteFolderShortcut(const std::string& linkPath, int csidl) {
  return WriteLink(linkPath, [&](IShellLinkA* link) {
    LPITEMIDLIST folder = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &folder))) return false;
    const bool set = SUCCEEDED(link->SetIDList(folder));
    // SetIDList keeps its own copy, so the shell's list is freed here whether or not setting it
    // worked.
    CoTaskMemFree(folder);
    return set;
  });
}
