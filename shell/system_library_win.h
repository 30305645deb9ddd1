// Libraries come from the system folder only. The program runs with the highest rights its user has,
// and its zip runs from any folder (Downloads, often): a library looked for by bare name is found
// beside the program or in the current folder first, so one planted there would run with those rights.
// Header only: the console companion, which links nothing else of the program, uses it too.
#pragma once

#include <windows.h>

#include <string>

// First thing in WinMain and main: every later load by bare name, the system's own included, searches
// the system folder alone. SetDefaultDllDirectories is missing on Windows before 8 without the update
// that brought it (KB2533623); there nothing changes.
inline void System_RestrictDllSearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto restrict = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  if (restrict) restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// A system library by name, from the system folder alone. Where LoadLibraryEx does not know the flag
// (the same older Windows) it is loaded by its full path in the system folder instead.
inline HMODULE System_LoadLibrary(const char* name) {
  if (HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  char folder[MAX_PATH] = "";
  const UINT length = GetSystemDirectoryA(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return nullptr;
  return LoadLibraryA((std::string(folder, length) + "\\" + name).c_str());
}
