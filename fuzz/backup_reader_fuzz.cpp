// Fuzzes the backup file decoder with arbitrary bytes. Whatever it accepts must be a tree the encoder
// takes back (the two share their limits) and that encodes to the same bytes, apart from an infotag
// count stored as zero or less, which reads as none and is written back as 0. Bytes after the root
// key record are not part of the backup: the encoding reproduces the input up to there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backup/backup_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BackupContents contents;
  if (BackupFormat_Decode(data, size, &contents) != BackupError::None) return 0;

  std::string encoded;
  if (BackupFormat_Encode(contents, &encoded) != BackupError::None) std::abort();
  if (encoded.size() > size) std::abort();
  const auto storedCount = static_cast<std::int32_t>(BackupFormat_ReadU32(data + 12));
  const std::size_t countField = storedCount <= 0 ? 12 : 16;  // compare the count only when it was kept
  if (std::memcmp(encoded.data(), data, countField) != 0) std::abort();
  if (std::memcmp(encoded.data() + 16, data + 16, encoded.size() - 16) != 0) std::abort();

  // The root key record, decoded alone from where it starts, is the same tree.
  std::string record;
  const BackupText text = BackupFormat_TextOf(contents);
  BackupFormat_AppendKeyRecord(record, contents.root, text);
  const std::size_t keyAt = encoded.size() - record.size();
  BackupKey root;
  std::size_t consumed = 0;
  if (BackupFormat_DecodeKeyRecord(data + keyAt, record.size(), &root, &consumed, text) !=
          BackupError::None ||
      consumed != record.size() || !(root == contents.root))
    std::abort();
  return 0;
}
