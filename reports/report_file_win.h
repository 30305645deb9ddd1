// Writing a report file: written in pieces into a part file of its own beside the target (not
// shared), which replaces the target only once it is whole. On a failed write (a full disk, a network
// path that went away) the part file is deleted and a previous report of that name stays as it was,
// so a cut report never passes for a complete one and the last good one is never lost. Part files
// that a run killed while writing left behind are deleted by the next write of that report (a part
// still being written is open without sharing, and stays).
//
// Some targets are written into rather than replaced, their previous content held in memory and put
// back on a failure: a symbolic link or a file with other hard links (replacing it would leave the
// file the link points to, or its other names, with the old report), and a target too long for any
// part file beside it. A target that cannot be opened and read whole for that is refused, untouched.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

constexpr DWORD kReportFileNameSize = 1024;

// The standard save dialog of a report command: one filter pair ("name\0pattern\0"), the title,
// the default extension, an initially empty name in fileName (kReportFileNameSize characters) and
// the question before an existing file is replaced. False when the user cancels.
bool ReportFile_AskName(HWND owner, const char* filter, const char* title, const char* defaultExtension,
                        char* fileName);

// A report's text as its file holds it. Plain ASCII stays as it is (false); any other text is
// written in UTF-8 (true), converted from the process's code page where that is not UTF-8 already (a
// Windows that ignores the manifest). Bytes that are no text there are kept as they are.
bool ReportFile_ToUtf8(std::string* text);

// Starts the report that is to become fileName; INVALID_HANDLE_VALUE when it cannot be created (or
// an existing target it must be written into cannot be opened and read).
HANDLE ReportFile_Create(const char* fileName);
// 1 when every byte was written.
int ReportFile_Write(HANDLE file, const void* bytes, std::size_t size);
// Closes the file; when ok, it replaces fileName or was written into it (1); else, or when it cannot
// replace it, fileName keeps what it held (0) and nothing of the new report is left.
int ReportFile_Close(HANDLE file, const char* fileName, bool ok);

// The write every report piece goes through; tests put a failing one in its place.
using ReportWriteFn = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
extern ReportWriteFn ReportFile_WriteFn;
// How a target's attributes are read (GetFileAttributesA). Wine makes no symbolic links to files: tests
// put one in its place that reports a link.
using ReportAttributesFn = DWORD(WINAPI*)(LPCSTR);
extern ReportAttributesFn ReportFile_AttributesFn;
