/*
 * Encodes and decodes the bytes of a backup file: a header with the magic, the version and the
 * infotag count, then the infotags as length-prefixed name and data pairs, then one key record
 * holding a registry key tree depth-first. Every count and length is a little-endian 32-bit word,
 * written by BackupFormat_AppendU32 and read by BackupFormat_ReadU32. Decoding goes through the
 * bounds-checked Reader, so no length can reach past the bytes given. The byte limits on names
 * depend on the encoding infotag, so the infotags are decoded before the key record is checked.
 */
#include "backup/backup_format.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Backup_CreateFirstFree tries counters 0 to 0xfffe, so a directory takes at most 65535 backup
// files.
constexpr std::uint32_t kCounterLimit = 0xffff;  // counters run 0 to 0xfffe

// Guards each size before it is narrowed into a 32-bit length field, so no length is silently
// truncated.
bool FitsU32(std::size_t n) { return n <= std::numeric_limits<std::uint32_t>::max(); }

// A key name must be non-empty, fit the byte limit and hold no zero byte or backslash, the
// registry's path separator.
BackupError CheckKeyName(std::string_view name, const BackupNameLimits& limits) {
  if (name.empty() || name.size() > limits.keyName) return BackupError::BadKeyName;
  for (char c : name)
    if (c == '\0' || c == '\\') return BackupError::BadKeyName;
  return BackupError::None;
}

// Unlike a key name, a value name may be empty, which is the key's default value.
BackupError CheckValueName(std::string_view name, const BackupNameLimits& limits) {
  if (name.size() > limits.valueName) return BackupError::BadValueName;
  if (name.find('\0') != std::string_view::npos) return BackupError::BadValueName;
  return BackupError::None;
}

// Record layout: subkey count, value count, name length, name, then every subkey's whole record,
// then each value as name length, type, data length, name and data. DecodeKey reads in this same
// order. On an error, out keeps the bytes already appended; BackupFormat_AppendKeyRecord cuts them
// off.
BackupError AppendKey(std::string& out, const BackupKey& key, int depth, const BackupNameLimits& limits) {
  if (depth > kMaxKeyDepth) return BackupError::TooDeep;
  if (BackupError e = CheckKeyName(key.name, limits); e != BackupError::None) return e;
  if (!FitsU32(key.subkeys.size()) || !FitsU32(key.values.size())) return BackupError::TooLarge;
  BackupFormat_AppendU32(out, static_cast<std::uint32_t>(key.subkeys.size()));
  BackupFormat_AppendU32(out, static_cast<std::uint32_t>(key.values.size()));
  BackupFormat_AppendU32(out, static_cast<std::uint32_t>(key.name.size()));
  out += key.name;
  for (const BackupKey& subkey : key.subkeys)
    if (BackupError e = AppendKey(out, subkey, depth + 1, limits); e != BackupError::None) return e;
  for (const BackupValue& value : key.values) {
    if (BackupError e = CheckValueName(value.name, limits); e != BackupError::None) return e;
    if (!FitsU32(value.data.size())) return BackupError::TooLarge;
    BackupFormat_AppendU32(out, static_cast<std::uint32_t>(value.name.size()));
    BackupFormat_AppendU32(out, value.type);
    BackupFormat_AppendU32(out, static_cast<std::uint32_t>(value.data.size()));
    out += value.name;
    out += value.data;
  }
  return BackupError::None;
}

// A bounds-checked cursor over the file's bytes.
class Reader {
 public:
  Reader(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  std::size_t position() const { return at_; }
  std::size_t remaining() const { return size_ - at_; }

  // Fails without moving the cursor when fewer than 4 bytes remain, so the cursor never passes the
  // end.
  bool U32(std::uint32_t* value) {
    if (remaining() < 4) return false;
    *value = BackupFormat_ReadU32(bytes_ + at_);
    at_ += 4;
    return true;
  }

  // Comparing against remaining() rather than adding to the position keeps a huge length from
  // overflowing.
  bool Text(std::uint32_t length, std::string* text) {
    if (remaining() < length) return false;
    text->assign(reinterpret_cast<const char*>(bytes_ + at_), length);
    at_ += length;
    return true;
  }

 private:
  const unsigned char* bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Mirrors AppendKey, with the root at depth 1. On failure, key may hold a partly decoded tree;
// BackupFormat_DecodeKeyRecord decodes into a local so its caller's key stays untouched.
BackupError DecodeKey(Reader& in, BackupKey* key, int depth, const BackupNameLimits& limits) {
  if (depth > kMaxKeyDepth) return BackupError::TooDeep;
  std::uint32_t subkeyCount = 0, valueCount = 0, nameLength = 0;
  if (!in.U32(&subkeyCount) || !in.U32(&valueCount) || !in.U32(&nameLength)) return BackupError::Truncated;
  // The name is checked before it is copied, so a damaged length never asks for a huge allocation.
  if (nameLength == 0 || nameLength > limits.keyName) return BackupError::BadKeyName;
  if (!in.Text(nameLength, &key->name)) return BackupError::Truncated;
  if (BackupError e = CheckKeyName(key->name, limits); e != BackupError::None) return e;

  // Counts are not trusted for reserving: every record takes at least 12 bytes, so running out of
  // bytes ends a damaged count long before memory does.
  for (std::uint32_t i = 0; i < subkeyCount; ++i) {
    if (in.remaining() < kKeyRecordHeadSize) return BackupError::Truncated;
    key->subkeys.emplace_back();
    if (BackupError e = DecodeKey(in, &key->subkeys.back(), depth + 1, limits); e != BackupError::None)
      return e;
  }
  for (std::uint32_t i = 0; i < valueCount; ++i) {
    std::uint32_t valueNameLength = 0, type = 0, dataLength = 0;
    if (!in.U32(&valueNameLength) || !in.U32(&type) || !in.U32(&dataLength)) return BackupError::Truncated;
    // The value name is bounded before it is copied. The data length is bounded only by the bytes
    // left, so a value of any size comes back.
    if (valueNameLength > limits.valueName) return BackupError::BadValueName;
    BackupValue value;
    value.type = type;
    if (!in.Text(valueNameLength, &value.name)) return BackupError::Truncated;
    if (BackupError e = CheckValueName(value.name, limits); e != BackupError::None) return e;
    if (!in.Text(dataLength, &value.data)) return BackupError::Truncated;
    key->values.push_back(std::move(value));
  }
  return BackupError::None;
}

// A byte of 0x80 or above lies outside 7-bit ASCII, so its meaning depends on the code page.
bool HasHighByte(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

// In UTF-8, one UTF-16 unit of a name can take up to kMaxUtf8BytesPerUnit bytes, so both byte
// limits scale by it. In ANSI, each unit is one byte.
BackupNameLimits BackupFormat_NameLimits(BackupText text) {
  const std::size_t bytesPerUnit = text == BackupText::Utf8 ? kMaxUtf8BytesPerUnit : 1;
  return {kMaxKeyNameLength * bytesPerUnit, kMaxValueNameLength * bytesPerUnit};
}

// The first encoding infotag decides. Its data is compared only up to its first zero byte, so a
// stored terminator does not matter. Any other value, or no tag at all, means ANSI.
BackupText BackupFormat_TextOf(const BackupContents& contents) {
  for (const BackupInfotag& tag : contents.infotags) {
    if (tag.name != kEncodingTag) continue;
    return tag.data.substr(0, tag.data.find('\0')) == kUtf8Encoding ? BackupText::Utf8 : BackupText::Ansi;
  }
  return BackupText::Ansi;
}

// Types 1, 2 and 7 are REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ; only their data is treated as text.
bool BackupFormat_IsTextType(std::uint32_t type) { return type == 1 || type == 2 || type == 7; }

// True when any name anywhere in the tree, or the data of any text value, holds a high byte. The
// data of binary values is never looked at.
bool BackupFormat_HasOtherText(const BackupKey& key) {
  if (HasHighByte(key.name)) return true;
  for (const BackupValue& value : key.values)
    if (HasHighByte(value.name) || (BackupFormat_IsTextType(value.type) && HasHighByte(value.data)))
      return true;
  for (const BackupKey& subkey : key.subkeys)
    if (BackupFormat_HasOtherText(subkey)) return true;
  return false;
}

// Converts names and text data in place: a key's name, then its values, then its subkeys. It stops
// at the first refusal, which leaves the tree partly converted.
bool BackupFormat_ConvertTexts(BackupKey* key, const std::function<bool(std::string*)>& convert) {
  if (!convert(&key->name)) return false;
  for (BackupValue& value : key->values) {
    if (!convert(&value.name)) return false;
    if (BackupFormat_IsTextType(value.type) && !convert(&value.data)) return false;
  }
  for (BackupKey& subkey : key->subkeys)
    if (!BackupFormat_ConvertTexts(&subkey, convert)) return false;
  return true;
}

bool BackupFormat_IsKeyName(std::string_view name, BackupText text) {
  return CheckKeyName(name, BackupFormat_NameLimits(text)) == BackupError::None;
}

// Little-endian: bytes 01 02 00 00 read as 0x201.
std::uint32_t BackupFormat_ReadU32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void BackupFormat_AppendU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// BackupFormat_ParseHeader expects the version at offset 8 and the count at offset 12 of this
// header.
std::string BackupFormat_EncodeHeader(std::uint32_t infotagCount) {
  std::string header(kBackupMagic, sizeof kBackupMagic);
  BackupFormat_AppendU32(header, kBackupVersion);
  BackupFormat_AppendU32(header, infotagCount);
  return header;
}

// The data is written as given, with no terminator added; the string form of Backup_WriteInfotag
// includes the zero in data.
BackupError BackupFormat_AppendInfotag(std::string& out, std::string_view name, std::string_view data) {
  if (!FitsU32(name.size()) || !FitsU32(data.size())) return BackupError::TooLarge;
  BackupFormat_AppendU32(out, static_cast<std::uint32_t>(name.size()));
  BackupFormat_AppendU32(out, static_cast<std::uint32_t>(data.size()));
  out.append(name);
  out.append(data);
  return BackupError::None;
}

// Cuts out back to its earlier size on failure, so a refused tree leaves no partial record behind.
BackupError BackupFormat_AppendKeyRecord(std::string& out, const BackupKey& key, BackupText text) {
  const std::size_t before = out.size();
  const BackupError e = AppendKey(out, key, 1, BackupFormat_NameLimits(text));
  if (e != BackupError::None) out.resize(before);
  return e;
}

// Builds into a local string, so *out is assigned only when the whole encoding succeeds. The name
// limits follow the contents' own encoding infotag.
BackupError BackupFormat_Encode(const BackupContents& contents, std::string* out) {
  // The count is read back as a signed number, where anything above this would mean "none".
  if (contents.infotags.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return BackupError::TooLarge;
  std::string bytes = BackupFormat_EncodeHeader(static_cast<std::uint32_t>(contents.infotags.size()));
  for (const BackupInfotag& tag : contents.infotags)
    if (BackupError e = BackupFormat_AppendInfotag(bytes, tag.name, tag.data); e != BackupError::None)
      return e;
  if (BackupError e = BackupFormat_AppendKeyRecord(bytes, contents.root, BackupFormat_TextOf(contents));
      e != BackupError::None)
    return e;
  *out = std::move(bytes);
  return BackupError::None;
}

BackupError BackupFormat_ParseHeader(const unsigned char* bytes, std::size_t size,
                                     std::int32_t* infotagCount) {
  if (size < kBackupHeaderSize) return BackupError::Truncated;
  if (std::memcmp(bytes, kBackupMagic, sizeof kBackupMagic) != 0) return BackupError::BadMagic;
  if (BackupFormat_ReadU32(bytes + 8) != kBackupVersion) return BackupError::BadVersion;
  *infotagCount = static_cast<std::int32_t>(BackupFormat_ReadU32(bytes + 12));
  return BackupError::None;
}

BackupError BackupFormat_DecodeKeyRecord(const unsigned char* bytes, std::size_t size, BackupKey* key,
                                         std::size_t* consumed, BackupText text) {
  Reader in(bytes, size);
  BackupKey decoded;
  if (BackupError e = DecodeKey(in, &decoded, 1, BackupFormat_NameLimits(text)); e != BackupError::None)
    return e;
  *key = std::move(decoded);
  *consumed = in.position();
  return BackupError::None;
}

BackupError BackupFormat_Decode(const unsigned char* bytes, std::size_t size, BackupContents* contents) {
  std::int32_t infotagCount = 0;
  if (BackupError e = BackupFormat_ParseHeader(bytes, size, &infotagCount); e != BackupError::None) return e;
  // ParseHeader has already made sure size is at least kBackupHeaderSize, so this subtraction
  // cannot wrap.
  Reader in(bytes + kBackupHeaderSize, size - kBackupHeaderSize);
  BackupContents decoded;
  for (std::int32_t i = 0; i < infotagCount; ++i) {
    std::uint32_t nameLength = 0, dataLength = 0;
    if (!in.U32(&nameLength) || !in.U32(&dataLength)) return BackupError::Truncated;
    BackupInfotag tag;
    if (!in.Text(nameLength, &tag.name) || !in.Text(dataLength, &tag.data)) return BackupError::Truncated;
    decoded.infotags.push_back(std::move(tag));
  }
  std::size_t consumed = 0;
  // The key record starts right after the infotags, and its limits come from the encoding tag just
  // decoded. Trailing bytes after the record are accepted, since consumed is not checked.
  const std::size_t keyAt = kBackupHeaderSize + in.position();
  if (BackupError e = BackupFormat_DecodeKeyRecord(bytes + keyAt, size - keyAt, &decoded.root, &consumed,
                                                   BackupFormat_TextOf(decoded));
      e != BackupError::None)
    return e;
  *contents = std::move(decoded);
  return BackupError::None;
}

// Takes text up to the first zero, or the whole capacity when there is none, as after
// Backup_ReadInfotag has filled its buffer to the brim.
std::string BackupFormat_InfotagText(const char* buffer, std::size_t capacity) {
  const void* end = std::memchr(buffer, '\0', capacity);
  return std::string(buffer, end ? static_cast<const char*>(end) - buffer : capacity);
}

std::string Backup_FileName(unsigned counter) {
  char name[32];
  // At least four lowercase hex digits: counter 10 gives "backup000a.bak".
  std::snprintf(name, sizeof name, "backup%.4x.bak", counter);
  return name;
}

// Returns the first counter whose file tryCreate manages to create, so a gap left by a deleted
// file is reused first. Returns -1 when every counter from 0 to 0xfffe fails.
int Backup_CreateFirstFree(const std::function<bool(const std::string& fileName)>& tryCreate) {
  for (std::uint32_t counter = 0; counter < kCounterLimit; ++counter)
    if (tryCreate(Backup_FileName(counter))) return static_cast<int>(counter);
  return -1;
}

std::string Backup_DirectoryFor(std::string_view exePath) {
  // Cuts after the last backslash or slash: "C:\Tools\app.exe" gives "C:\Tools\backups". A path
  // with no separator gives the relative "backups".
  const std::size_t cut = exePath.find_last_of("\\/");
  std::string directory(cut == std::string_view::npos ? std::string_view() : exePath.substr(0, cut + 1));
  directory += "backups";
  return directory;
}
