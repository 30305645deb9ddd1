#include "catalogue/uninstall_command.h"

#include <cstring>

#include "catalogue/text_rules.h"

char Buf[kCommandBufSize];
char* Command;
char* Files[kMaxCommandFiles];
int FileCount;
int bCommandStringLoaded;
const char* const Extensions[3] = {"isu", "log", "ini"};

namespace {

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

bool StartsWithDrive(const char* p) { return IsLowerLetter(p[0]) && p[1] == ':' && p[2] == '\\'; }

void AppendFile(char* path) {
  if (FileCount < kMaxCommandFiles) Files[FileCount++] = path;
}

// Splits the argument text into tokens in place; a blank outside double quotes ends a token.
int Tokenise(char* args, char* tokens[kMaxArgumentTokens]) {
  int count = 0;
  tokens[count++] = args;
  bool quoted = false;
  char* c = args;
  while (*c) {
    if (*c == '"') {
      quoted = !quoted;
      ++c;
      continue;
    }
    if (quoted || !IsBlankByte(*c)) {
      ++c;
      continue;
    }
    *c++ = '\0';
    while (*c && IsBlankByte(*c)) ++c;
    if (!*c) break;
    if (count == kMaxArgumentTokens) break;  // the rest is left unexamined
    tokens[count++] = c;                     // examined like any other byte, so a quote here opens a run
  }
  return count;
}

// The text between the first pair of `quote` bytes, cut at the second; null when there is no pair.
char* QuotedRun(char* token, char quote) {
  char* open = std::strchr(token, quote);
  if (!open) return nullptr;
  char* close = std::strchr(open + 1, quote);
  if (!close) return nullptr;
  *close = '\0';
  return open + 1;
}

}  // namespace

int IsThatFullPath(const char* text) {
  if (!text) return 0;
  const std::size_t len = std::strlen(text);
  if (len < 3 || !StartsWithDrive(text)) return 0;
  for (const char* ext : Extensions) {
    const std::size_t extLen = std::strlen(ext);
    if (len > extLen && std::memcmp(text + len - extLen, ext, extLen) == 0) return 1;
  }
  return 0;
}

void ParseUninstallArguments(char* args) {
  FileCount = 0;
  if (IsThatFullPath(args)) {
    AppendFile(args);
    return;
  }
  if (std::strlen(args) > 2 && args[0] == '-' && args[1] == 'f' && IsThatFullPath(args + 2)) {
    AppendFile(args + 2);  // cut at its first blank by the tokenising below
  }
  char* tokens[kMaxArgumentTokens];
  const int count = Tokenise(args, tokens);
  for (int i = 0; i < count; ++i) {
    char* run = QuotedRun(tokens[i], '"');
    if (run && IsThatFullPath(run)) {
      AppendFile(run);
      continue;
    }
    run = QuotedRun(tokens[i], '\'');
    if (run && IsThatFullPath(run)) AppendFile(run);
  }
}

int ParseUninstallString() {
  Command = nullptr;
  bCommandStringLoaded = 0;
  FileCount = 0;
  // The scans below cut Buf with NUL bytes; a NUL is a blank, so they walk to the original end.
  char* const end = Buf + std::strlen(Buf);
  char* p = Buf;
  while (p < end && IsBlankByte(*p)) ++p;
  if (p == end) return 0;

  char* scan;
  if (*p == '"') {
    Command = p + 1;
    char* close = std::strchr(p + 1, '"');
    if (close) {
      *close = '\0';
      scan = close + 1;
    } else {
      scan = end;
    }
  } else if (end - p > 3 && StartsWithDrive(p)) {
    Command = p;
    char* ext = std::strstr(p + 3, ".exe");
    if (!ext) ext = std::strstr(p + 3, ".bat");
    if (ext) {
      scan = ext + 4;
      *scan = '\0';
    } else {
      scan = p;  // the argument split ends the command at its first blank
    }
  } else {
    Command = p;
    scan = p;
    while (scan < end && !IsBlankByte(*scan)) ++scan;
    if (scan < end) *scan = '\0';
  }

  while (scan < end && IsBlankByte(*scan)) ++scan;
  if (scan < end) ParseUninstallArguments(scan);
  bCommandStringLoaded = 1;
  return 1;
}

int IsAnyFileMissingWith(const FileProbe& probe) {
  if (!bCommandStringLoaded) return 0;
  const bool commandFound = IsThatFullPath(Command) ? probe.existsFullPath(Command, probe.context)
                                                    : probe.existsShortName(Command, probe.context);
  if (!commandFound) return 1;
  for (int i = 0; i < FileCount; ++i) {
    if (!probe.existsFullPath(Files[i], probe.context)) return 1;
  }
  return 0;
}

int AnalyseUninstallString(const char* text, const FileProbe& probe) {
  if (!text || !*text) return 0;
  STR_CopyBounded(Buf, sizeof Buf, text);
  STR_FoldLowerA(Buf);
  if (!ParseUninstallString()) return 0;
  return IsAnyFileMissingWith(probe);
}
