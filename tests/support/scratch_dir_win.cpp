#include "tests/support/scratch_dir_win.h"

#include <windows.h>

#include <shellapi.h>

ScratchDir::ScratchDir() {
  path_ = "C:\\reverezaviv-scratch-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(GetTickCount());
  CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchDir::~ScratchDir() {
  std::string from = path_;
  from.push_back('\0');  // SHFileOperation takes a double-terminated list
  SHFILEOPSTRUCTA op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  SHFileOperationA(&op);
}

std::string ScratchDir::Touch(const std::string& relative, const std::string& contents) const {
  const std::string file = File(relative);
  // The search starts past the separator after path_, so only folders below it are made. For path_
  // C:\s and a\b\f.txt it makes C:\s\a, then C:\s\a\b.
  for (std::size_t at = file.find('\\', path_.size() + 1); at != std::string::npos;
       at = file.find('\\', at + 1))
    CreateDirectoryA(file.substr(0, at).c_str(), nullptr);
  // CREATE_ALWAYS replaces an existing file. A failed open or write is ignored, and the path is
  // returned anyway.
  HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  if (handle != INVALID_HANDLE_VALUE) {
    WriteFile(handle, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(handle);
  }
  return file;
}
