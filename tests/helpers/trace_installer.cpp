// Stands in for an installer in the tracing tests: it writes the files and registry values it is told
// to, waits, and exits with the code it is told to.
//
//   trace_installer.exe [/file:<path>]... [/value:<key path below HKCU>|<name>|<text>]... [/wait:<ms>]
//                       [/exit:<code>]
//
// Files get the text "installed" (missing folders are made); values are REG_SZ below the real
// HKEY_CURRENT_USER, where a test's registry sandbox keeps its scratch roots. Arguments are read as
// UTF-16, so paths in any script arrive whole.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

void MakeFolders(const std::wstring& path) {
  for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
}

bool WriteFileText(const std::wstring& path) {
  MakeFolders(path);
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, "installed", 9, &written, nullptr) && written == 9;
  CloseHandle(file);
  return ok;
}

bool SetValue(const std::wstring& line) {
  const std::size_t bar = line.find(L'|'), second = line.find(L'|', bar == std::wstring::npos ? 0 : bar + 1);
  if (bar == std::wstring::npos || second == std::wstring::npos) return false;
  const std::wstring key = line.substr(0, bar), name = line.substr(bar + 1, second - bar - 1),
                     text = line.substr(second + 1);
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const LONG status =
      RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  int exitCode = 0;
  DWORD wait = 0;
  bool ok = true;
  for (int i = 1; arguments && i < count; ++i) {
    const std::wstring argument = arguments[i];
    if (StartsWith(argument, L"/file:")) {
      ok = WriteFileText(argument.substr(6)) && ok;
    } else if (StartsWith(argument, L"/value:")) {
      ok = SetValue(argument.substr(7)) && ok;
    } else if (StartsWith(argument, L"/wait:")) {
      wait = static_cast<DWORD>(wcstoul(argument.c_str() + 6, nullptr, 10));
    } else if (StartsWith(argument, L"/exit:")) {
      exitCode = static_cast<int>(wcstoul(argument.c_str() + 6, nullptr, 10));
    } else {
      ok = false;
    }
  }
  LocalFree(arguments);
  Sleep(wait);
  return ok ? exitCode : 99;
}
