// Analysis of one uninstall command: split it into the program it runs and its arguments, collect the
// absolute paths of the uninstall logs and scripts (*isu, *log, *ini) handed to that program, and tell
// whether any of them is gone from disk. An entry with a missing file is "suspicious": most likely a
// leftover of a program that has been removed already.
//
// The analysis works in place on one module buffer (the text lower-cased, cut by NUL bytes); Command
// and Files point into it until the next analysis. Not re-entrant. Existence checks are passed in, so
// this module needs no Windows; uninstall_command_win.cpp supplies the real ones.
#pragma once

#include "catalogue/native_view.h"

constexpr int kCommandBufSize = 2048;    // 2047 bytes and a terminator; longer commands are cut
constexpr int kMaxArgumentTokens = 256;  // tokens past the 256th stay part of the 256th, unexamined
constexpr int kMaxCommandFiles = 256;    // files past the 256th are not collected

extern char Buf[kCommandBufSize];
extern char* Command;
extern char* Files[kMaxCommandFiles];
extern int FileCount;
extern int bCommandStringLoaded;
extern const char* const Extensions[3];

// The two existence questions the analysis asks of the platform.
struct FileProbe {
  bool (*existsFullPath)(const char* path, void* context);   // a file or directory of that name exists
  bool (*existsShortName)(const char* name, void* context);  // the executable search finds the name
  void* context;
};

int IsThatFullPath(const char* text);
void ParseUninstallArguments(char* args);
int ParseUninstallString();
int IsAnyFileMissingWith(const FileProbe& probe);

// The whole analysis with the given probe: copy, fold, parse, check.
int AnalyseUninstallString(const char* text, const FileProbe& probe);

// Windows side (uninstall_command_win.cpp): the analysis with the real file system.
int ExistsShortName(const char* name);
int ExistsFullPath(const char* path);
int IsAnyFileMissing();
int IsSuspiciousUninstallString(const char* text);
// The same, with the paths read in the entry's view (an entry of the machine's 64-bit view is
// checked in the 64-bit file system).
int IsSuspiciousUninstallString(const char* text, FileView view);
