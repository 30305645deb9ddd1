// The shell's link object for reading shortcuts (.lnk), with COM for as long as it is held.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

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

  // Creates the link object; false when it or its persist-file interface cannot be had (then file()
  // is null).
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
