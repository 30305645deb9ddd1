// The byte layout of a backup file, apart from files and the registry: a key tree is encoded to bytes
// and bytes are decoded and checked back into a tree. backup_file_win.cpp walks the registry into a
// BackupKey, encodes it here and writes the bytes; on restore it decodes the whole file here first, so
// a damaged file is refused before the registry is touched. Also the naming rule of backup files and
// the backup directory beside the executable, given the executable's path.
//
// Layout (all integers unsigned 32-bit little-endian, no padding, texts without terminator):
//
//   header     "aubackup" | version = 1 | infotag count (signed; <= 0 means none)
//   infotag    name length | data length | name | data                      (count times)
//   key record subkey count | value count | name length | name
//              | subkey count key records | value count value records
//   value rec. name length (0: default value) | type | data length | name | data
//
// The file holds exactly one key record after the infotags, the entry's key below the uninstall key.
// There is no end marker: the file ends after the root key record, and a reader reads that one
// record. Bytes after it (padding added by a copy or a transfer) are not part of the backup and are
// ignored; a record that runs past the end of the file is refused.
//
// The encoder and the decoder apply the same limits, those of the registry itself, so whatever is
// written here is read back, and what is read back can be written to the registry.
//
// Texts (key and value names, the data of REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ, the application
// name) are 8-bit text as the registry's ANSI calls give them. A file whose texts are all plain ASCII
// is the same in every code page and carries no mark. A file written in UTF-8 that holds other text
// carries the infotag "Encoding" with the data "UTF-8" (and its terminating zero); a file without that
// mark holding bytes of 128 and above was written in the machine's ANSI code page. Binary and numeric
// data are bytes, never text. The registry limits names in UTF-16 units, so a marked file allows three
// bytes for each: a key name of 255 units takes up to 765 bytes in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/key_tree.h"

constexpr char kBackupMagic[8] = {'a', 'u', 'b', 'a', 'c', 'k', 'u', 'p'};
constexpr std::uint32_t kBackupVersion = 1;
constexpr std::size_t kBackupHeaderSize = 16;
constexpr std::size_t kInfotagHeadSize = 8;
constexpr std::size_t kKeyRecordHeadSize = 12;
constexpr std::size_t kValueRecordHeadSize = 12;
constexpr const char* kApplicationNameTag = "Application Name";
constexpr const char* kEncodingTag = "Encoding";
constexpr const char* kUtf8Encoding = "UTF-8";

// What the registry accepts: key names of 1 to 255 units without '\', value names up to 16383
// units, trees 512 levels deep. Names never hold a zero byte (the registry takes them terminated).
// In bytes: one unit is one byte in an unmarked file, up to three in a UTF-8 one.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;
constexpr std::size_t kMaxUtf8BytesPerUnit = 3;
constexpr int kMaxKeyDepth = kMaxKeyTreeDepth;

// How a file's texts are written: in the machine's ANSI code page (no mark; plain ASCII is the same
// in both) or in UTF-8 (the "Encoding" infotag).
enum class BackupText { Ansi, Utf8 };

struct BackupNameLimits {
  std::size_t keyName;
  std::size_t valueName;
};
BackupNameLimits BackupFormat_NameLimits(BackupText text);

// A backup holds one registry key tree (catalogue/key_tree.h).
using BackupValue = KeyTreeValue;
using BackupKey = KeyTree;

struct BackupInfotag {
  std::string name;
  std::string data;
  bool operator==(const BackupInfotag& o) const { return name == o.name && data == o.data; }
};

struct BackupContents {
  std::vector<BackupInfotag> infotags;
  BackupKey root;
};

// Utf8 when the contents carry the "Encoding" infotag with "UTF-8".
BackupText BackupFormat_TextOf(const BackupContents& contents);
// Whether the type's data is text: REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ.
bool BackupFormat_IsTextType(std::uint32_t type);
// Whether a name or text data anywhere in the tree holds a byte of 128 or above.
bool BackupFormat_HasOtherText(const BackupKey& key);
// Passes every name and every text data of the tree to convert, which rewrites it in place; false as
// soon as one conversion fails (the tree is then partly converted: callers convert a copy).
bool BackupFormat_ConvertTexts(BackupKey* key, const std::function<bool(std::string*)>& convert);

// Why bytes were refused (or None).
enum class BackupError {
  None,
  Truncated,  // a header, record or field runs past the end
  BadMagic,
  BadVersion,
  BadKeyName,    // empty, over 255 bytes, or holding '\' or a zero byte
  BadValueName,  // over 16383 bytes or holding a zero byte
  TooDeep,       // keys nested more than 512 levels
  TooLarge,      // a length or count that does not fit 32 bits (encoding only)
};

std::uint32_t BackupFormat_ReadU32(const unsigned char* bytes);
void BackupFormat_AppendU32(std::string& out, std::uint32_t value);

// Encoding. The 16-byte header with the given infotag count.
std::string BackupFormat_EncodeHeader(std::uint32_t infotagCount);
// Appends one infotag: head, name, data.
BackupError BackupFormat_AppendInfotag(std::string& out, std::string_view name, std::string_view data);
// Appends the key record of key with all it holds, its names within the limits of `text`. Nothing is
// appended when the tree breaks a limit.
BackupError BackupFormat_AppendKeyRecord(std::string& out, const BackupKey& key,
                                         BackupText text = BackupText::Ansi);
// The whole file: header, every infotag, the root key record (limits by BackupFormat_TextOf).
BackupError BackupFormat_Encode(const BackupContents& contents, std::string* out);

// A name the registry takes for a key: 1 to 255 units (bytes as `text` counts them), no '\' and no
// zero byte.
bool BackupFormat_IsKeyName(std::string_view name, BackupText text = BackupText::Ansi);

// Decoding. The header's magic and version; infotagCount gets the stored count (<= 0: none).
BackupError BackupFormat_ParseHeader(const unsigned char* bytes, std::size_t size,
                                     std::int32_t* infotagCount);
// One key record at the start of bytes, checked whole against the limits of `text`; consumed gets its
// length.
BackupError BackupFormat_DecodeKeyRecord(const unsigned char* bytes, std::size_t size, BackupKey* key,
                                         std::size_t* consumed, BackupText text = BackupText::Ansi);
// A whole file: header, infotags and the one root key record, whose limits the infotags decide;
// bytes after that record are ignored. On any error contents is left as it was.
BackupError BackupFormat_Decode(const unsigned char* bytes, std::size_t size, BackupContents* contents);

// The text an infotag's data holds once read into a fixed buffer of capacity bytes: up to its first
// zero byte, or the whole buffer when data filled it without one.
std::string BackupFormat_InfotagText(const char* buffer, std::size_t capacity);

// Names and places. "backup%.4x.bak" for counter.
std::string Backup_FileName(unsigned counter);
// Offers the names for counters 0 to 0xfffe, in order, to tryCreate until it reports that it created
// the file. Returns the counter used, or -1 after 65535 refusals (0xffff is never offered).
int Backup_CreateFirstFree(const std::function<bool(const std::string& fileName)>& tryCreate);
// The backup directory for the executable at exePath: its folder (cut after the last '\' or '/'; with
// no separator the whole path goes) followed by "backups".
std::string Backup_DirectoryFor(std::string_view exePath);
