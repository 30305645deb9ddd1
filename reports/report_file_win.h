// Writing a report file: created anew and not shared, written in pieces, and on a failed write
// (a full disk, a network path that went away) deleted again, so a cut report never passes for a
// complete one.
#pragma once

#include <windows.h>

#include <cstddef>

// INVALID_HANDLE_VALUE when the file cannot be created.
HANDLE ReportFile_Create(const char* fileName);
// 1 when every byte was written.
int ReportFile_Write(HANDLE file, const void* bytes, std::size_t size);
// Closes the file and deletes it unless ok; returns ok as 1 or 0.
int ReportFile_Close(HANDLE file, const char* fileName, bool ok);

// The write every report piece goes through; tests put a failing one in its place.
using ReportWriteFn = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
extern ReportWriteFn ReportFile_WriteFn;
