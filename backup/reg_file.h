// Registry key trees as the .reg files that the system's own regedit and "reg import" read: the twin
// of every backup, so that an entry can be put back where this program is not installed. This module
// builds the file's text from key trees (catalogue/key_tree.h) and encodes it; the Windows side
// (reg_file_win.h) decides where each tree goes back and writes the file. No Windows here.
//
// The file, as regedit writes it: UTF-16LE with its byte order mark, lines ended by CR LF.
//
//   Windows Registry Editor Version 5.00
//   <empty line>
//   ; <comment>                                   (one line; none when the comment is empty)
//   <empty line>
//   [<full path of the key>]                      one section per key, a key before its subkeys
//   "<value name>"=<data>   or   @=<data>         the default value is @
//   <empty line>                                  after every section
//
// Value names escape '\' and '"' with a '\'. Data:
//   "<text>"       REG_SZ whose data is the text and one terminating zero, with no other zero and no
//                  control character but the tab (regedit reads no line break inside quotes)
//   dword:%08x     REG_DWORD of exactly 4 bytes
//   hex:<bytes>    REG_BINARY
//   hex(<type in lower-case hex>):<bytes>   every other value: REG_NONE (hex(0)), a string the quotes
//                  cannot carry (hex(1)), REG_EXPAND_SZ (hex(2)) and REG_MULTI_SZ (hex(7)) as UTF-16LE
//                  bytes, a DWORD of another length (hex(4)), QWORD (hex(b)), types above 11 (hex(20))
// Bytes are two lower-case hex digits separated by commas, wrapped as regedit wraps them: once a
// line reaches 77 columns (UTF-16 units) after a byte's comma, a '\' ends it and the next line starts
// with two blanks.
//
// The trees' names and text data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) are UTF-8; everything else is
// bytes, written as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/key_tree.h"

constexpr const char* kRegFileSignature = "Windows Registry Editor Version 5.00";
constexpr std::size_t kRegFileWrapColumn = 77;

// One tree and the full path of the key it lies in, such as "HKEY_CURRENT_USER\Software\Aurora"; the
// tree's own key is that path, '\' and the tree's name.
struct RegFileKey {
  std::string parent;
  KeyTree tree;
};

// Why a tree cannot be written as a .reg file (or None).
enum class RegFileError {
  None,
  NotUtf8,       // a name, path or text data is no well-formed UTF-8
  BadKeyName,    // an empty key name, or one (or the parent path) holding '\' where it may not, a
                 // zero or a line break
  BadValueName,  // a value name holding a zero or a line break: no regedit line can carry it
  TooDeep,       // more than kMaxKeyTreeDepth levels
};

// The line (with its wrapped continuation lines, each ended by CR LF) that holds one value.
RegFileError RegFile_ValueLines(const KeyTreeValue& value, std::string* lines);

// The whole text of the file in UTF-8: the signature, the comment line and every key with all its
// subkeys. On an error text is untouched.
RegFileError RegFile_Text(const std::vector<RegFileKey>& keys, std::string_view comment, std::string* text);

// UTF-8 text as the file's bytes: the byte order mark, then UTF-16LE. False for text that is no
// well-formed UTF-8.
bool RegFile_Encode(std::string_view text, std::string* bytes);

// RegFile_Text, then RegFile_Encode.
RegFileError RegFile_Build(const std::vector<RegFileKey>& keys, std::string_view comment, std::string* bytes);

// Where a key goes back, as a .reg file names it. The 64-bit regedit, which a double-click starts on
// 64-bit Windows, writes a path as it is given; the machine's 32-bit view lies below
// "SOFTWARE\WOW6432Node" there.
enum class RegFilePlace {
  CurrentUser,     // HKEY_CURRENT_USER\<path>
  Machine,         // HKEY_LOCAL_MACHINE\<path>: 32-bit Windows, or the 64-bit view of 64-bit Windows
  Machine32OnWow,  // the 32-bit view of 64-bit Windows: HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\<rest>
                   // for a path below SOFTWARE (other keys are not redirected)
};
// The full path of `path` (below the place's root, '\' between names) in `place`.
std::string RegFile_FullPath(RegFilePlace place, std::string_view path);

// The comment lines of the twins: importing merges, the program's own restore does not.
constexpr const char* kRegFileEntryComment =
    "Importing this file merges it into the entry as it is now (values of the same name are "
    "overwritten, all else stays); restoring the backup in Vemo Reverezaviv 2006 replaces the entry "
    "instead, after backing it up as it is now.";
constexpr const char* kRegFileLeftoversComment =
    "Importing this file merges these keys and values into the registry as it is now (values of the "
    "same name are overwritten); restoring the leftover set in Vemo Reverezaviv 2006 puts back only "
    "what does not exist again.";
