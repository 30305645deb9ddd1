// A library that records being loaded: planted beside the program under the name of a system library
// (RICHED32.DLL, hhctrl.ocx), it writes its own path to the file that PLANTED_LIBRARY_MARK names
// (appended, so two plantings in one process both show) when a process loads it. It does nothing else.
#include <windows.h>

#include <cstring>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char mark[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA("PLANTED_LIBRARY_MARK", mark, sizeof mark);
  if (length == 0 || length >= sizeof mark) return TRUE;
  char self[MAX_PATH] = "";
  GetModuleFileNameA(instance, self, sizeof self);
  HANDLE file = CreateFileA(mark, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    std::strcat(self, "\n");
    DWORD written = 0;
    WriteFile(file, self, static_cast<DWORD>(std::strlen(self)), &written, nullptr);
    CloseHandle(file);
  }
  return TRUE;
}
