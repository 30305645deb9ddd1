#include "backup/backup_file_win.h"

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "backup/backup_format.h"
#include "backup/leftover_set_win.h"
#include "backup/reg_file_win.h"
#include "catalogue/registry_key_tree_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"

char BackupBuffer[kBackupBufferSize];

namespace {

// Infotags written into the backup being created; the header, written last, records it.
int nInfotagsWritten = 0;

std::string directoryForTests;

class File {
 public:
  explicit File(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  void reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  bool Close() {
    if (!valid()) return true;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Room for the executable's path; beyond this it is given up.
constexpr DWORD kPathBufferLimit = 1 << 16;

std::string ExePath() {
  std::vector<char> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size() || path.size() >= kPathBufferLimit) return std::string(path.data(), length);
    path.resize(path.size() * 2);
  }
}

// The directory is made whenever its path is asked for; that it exists already is no failure.
std::string BackupDirectory() {
  const std::string directory =
      directoryForTests.empty() ? Backup_DirectoryFor(ExePath()) : directoryForTests;
  CreateDirectoryA(directory.c_str(), nullptr);
  return directory;
}

char* CopyWhole(char* buffer, int size, const std::string& text) {
  if (!buffer || size <= 0) return buffer;
  // A path cut short would name another place; an empty one names none.
  if (text.size() >= static_cast<std::size_t>(size)) {
    buffer[0] = '\0';
    return buffer;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

bool WriteAll(HANDLE file, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, at, chunk, &written, nullptr) || written != chunk) return false;
    at += chunk;
    size -= chunk;
  }
  return true;
}

bool ReadAll(HANDLE file, void* data, std::size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD read = 0;
    if (!ReadFile(file, at, chunk, &read, nullptr) || read != chunk) return false;
    at += chunk;
    size -= chunk;
  }
  return true;
}

bool Seek(HANDLE file, LONGLONG offset, DWORD method, LONGLONG* position = nullptr) {
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(file, distance, &result, method)) return false;
  if (position) *position = result.QuadPart;
  return true;
}

// Bytes between the file position and the end, so that no length read from the file is trusted
// with an allocation or a seek before it is known to fit.
bool Remaining(HANDLE file, LONGLONG* remaining) {
  LARGE_INTEGER size;
  LONGLONG position = 0;
  if (!GetFileSizeEx(file, &size) || !Seek(file, 0, FILE_CURRENT, &position)) return false;
  *remaining = size.QuadPart > position ? size.QuadPart - position : 0;
  return true;
}

// Reads the rest of the file into bytes (limited to what one allocation of this process can be).
bool ReadRest(HANDLE file, std::string* bytes) {
  LONGLONG remaining = 0;
  if (!Remaining(file, &remaining) || remaining > 0x7fffffff) return false;
  bytes->resize(static_cast<std::size_t>(remaining));
  return ReadAll(file, &(*bytes)[0], bytes->size());
}

// A backup of an entry from another uninstall key than the machine's names that key in an infotag
// of its own, so that it goes back where it came from; the machine's entries keep the one infotag they
// always had, and readers that do not know the second one skip it.
constexpr const char* kSourceInfotagName = "Uninstall Key";

bool WriteSourceInfotag(HANDLE file, int source) {
  const char* name = UninstallSource_Name(source);
  if (!name) return true;
  std::string tag = kSourceInfotagName;
  std::string text = name;
  return Backup_WriteInfotagString(file, &tag[0], &text[0]) != 0;
}

// The uninstall key a decoded backup belongs to; -1 for a key this program does not know.
int SourceOf(const BackupContents& contents) {
  // A key saved from a leftover set goes back where its set says, never into an uninstall key.
  for (const BackupInfotag& tag : contents.infotags)
    if (tag.name == kLeftoverKeyInfotag) return -1;
  for (const BackupInfotag& tag : contents.infotags) {
    if (tag.name != kSourceInfotagName) continue;
    const std::string text = tag.data.substr(0, tag.data.find('\0'));
    return UninstallSource_FromName(text.c_str());
  }
  return kSourceMachine;
}

// A backup file being written: deleted when it is dropped before Keep().
class NewBackupFile {
 public:
  ~NewBackupFile() {
    file_.Close();
    if (!kept_ && !path_.empty()) DeleteFileA(path_.c_str());
  }
  bool Create(const std::string& path) {
    path_ = path;
    file_.reset(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_.valid()) path_.clear();
    return file_.valid();
  }
  HANDLE get() const { return file_.get(); }
  bool Close() { return file_.Close(); }
  void Keep() { kept_ = true; }

 private:
  File file_;
  std::string path_;
  bool kept_ = false;
};

// The code page of the texts of a file written as `text`.
UINT FileCodePage(BackupText text) {
  return text == BackupText::Utf8 ? static_cast<UINT>(CP_UTF8) : Text_SystemAnsiCodePage();
}

bool CreateBackup(char* keyName, char* appName, int source) {
  RegKey uninstall;
  if (UninstallSource_OpenKey(source, nullptr, KEY_READ, uninstall.receive()) != ERROR_SUCCESS) return false;
  const BackupText processText = Backup_ProcessText();
  // The whole entry is read before the file is made: whether it holds text outside ASCII decides the
  // infotags, which come first.
  BackupKey tree;
  if (!keyName || !BackupFormat_IsKeyName(keyName, processText) ||
      !RegKeyTree_Read(uninstall, keyName, &tree, UninstallSource_View(source)))
    return false;
  const bool otherText = (appName && !STR_IsPlainAscii(appName)) || BackupFormat_HasOtherText(tree);
  // Plain ASCII, or text in the machine's code page (a Windows that ignores the manifest), is written
  // as it always was; only UTF-8 text outside ASCII is marked.
  const BackupText fileText = otherText ? processText : BackupText::Ansi;
  std::string record;
  if (BackupFormat_AppendKeyRecord(record, tree, fileText) != BackupError::None) return false;

  const std::string directory = BackupDirectory();
  NewBackupFile file;
  // Counting on is worth it only past names that are taken; a missing or invalid directory fails
  // every name alike, and 65535 attempts would freeze the window for seconds.
  bool directoryUnusable = false;
  std::string path;
  const auto tryCreate = [&](const std::string& name) {
    if (directoryUnusable) return false;
    // A number is taken while either the backup or its .reg twin is there.
    path = directory + "\\" + name;
    if (GetFileAttributesA(RegFile_TwinPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    if (file.Create(path)) return true;
    const DWORD error = GetLastError();
    directoryUnusable =
        error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME;
    return false;
  };
  if (Backup_CreateFirstFree(tryCreate) < 0) return false;

  nInfotagsWritten = 0;
  char tagName[] = "Application Name";
  char encodingTag[] = "Encoding";
  char utf8[] = "UTF-8";
  char empty[] = "";
  // A failed infotag write is a failed backup: the header would not count the bytes already written.
  if (!Seek(file.get(), kBackupHeaderSize, FILE_BEGIN) ||
      !Backup_WriteInfotagString(file.get(), tagName, appName ? appName : empty) ||
      !WriteSourceInfotag(file.get(), source) ||
      (fileText == BackupText::Utf8 && !Backup_WriteInfotagString(file.get(), encodingTag, utf8)) ||
      !WriteAll(file.get(), record.data(), record.size()))
    return false;
  // The header goes in last, so a file cut short by a failure never carries the magic.
  const std::string header = BackupFormat_EncodeHeader(static_cast<std::uint32_t>(nInfotagsWritten));
  if (!Seek(file.get(), 0, FILE_BEGIN) || !WriteAll(file.get(), header.data(), header.size()) ||
      !file.Close())
    return false;
  // The .reg twin beside it, from the same tree; a backup without its twin is not made.
  if (!RegFile_WriteEntryTwin(path, tree, source)) return false;
  file.Keep();
  return true;
}

// Reads the backup file at path and checks it whole. Names and texts come back as they were made: a
// file in another code page than the process's is carried over whole, or refused.
bool ReadBackupFile(const char* path, BackupContents* contents) {
  std::string bytes;
  {
    File file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
    if (!file.valid() || !ReadRest(file.get(), &bytes)) return false;
  }
  if (BackupFormat_Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), contents) !=
      BackupError::None)
    return false;
  const BackupText fileText = BackupFormat_TextOf(*contents);
  return !BackupFormat_HasOtherText(contents->root) ||
         BackupFormat_ConvertTexts(
             &contents->root, [fileText](std::string* text) { return Backup_TextToProcess(text, fileText); });
}

bool RestoreBackup(const char* path) {
  // Checked and converted whole before the first registry write.
  BackupContents contents;
  if (!ReadBackupFile(path, &contents)) return false;
  const int source = SourceOf(contents);
  if (source < 0) return false;  // a key this program does not know: never guess where it belongs
  RegKey uninstall;
  // The machine's key is always there; a user's uninstall key exists only once a program registered.
  const LONG opened =
      source == kSourceMachine
          ? UninstallSource_OpenKey(source, nullptr, KEY_READ | KEY_WRITE, uninstall.receive())
          : UninstallSource_CreateKey(source, KEY_READ | KEY_WRITE, uninstall.receive());
  if (opened != ERROR_SUCCESS) return false;
  return RegKeyTree_Write(uninstall, contents.root, UninstallSource_View(source));
}

}  // namespace

char* Backup_GetDirectory(char* buffer, int size) {
  try {
    return CopyWhole(buffer, size, BackupDirectory());
  } catch (const std::exception&) {
    return CopyWhole(buffer, size, std::string());
  }
}

char* Backup_GetFilePath(char* buffer, int size, char* fileName) {
  try {
    return CopyWhole(buffer, size, BackupDirectory() + "\\" + (fileName ? fileName : ""));
  } catch (const std::exception&) {
    return CopyWhole(buffer, size, std::string());
  }
}

int Backup_Create(char* keyName, char* appName, int source) {
  try {
    return CreateBackup(keyName, appName, source) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int Backup_Restore(char* path) {
  if (!path) return 0;
  try {
    return RestoreBackup(path) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int Backup_ReadInfotag(void* file, tagInfotag* table, int count) {
  try {
    unsigned char head[kInfotagHeadSize];
    if (!ReadAll(file, head, sizeof head)) return 0;
    const std::uint32_t nameLength = BackupFormat_ReadU32(head);
    const std::uint32_t dataLength = BackupFormat_ReadU32(head + 4);
    LONGLONG remaining = 0;
    if (!Remaining(file, &remaining) || nameLength > remaining) return 0;
    std::string name(nameLength, '\0');
    if (!ReadAll(file, &name[0], nameLength)) return 0;
    if (!Remaining(file, &remaining) || dataLength > remaining) return 0;

    for (int i = 0; table && i < count; ++i) {
      tagInfotag& entry = table[i];
      if (!entry.lpszName || name != entry.lpszName) continue;
      // Data that does not fit is passed over, so the next infotag can still be read.
      if (dataLength > entry.dwDataSize || (dataLength > 0 && !entry.lpData)) break;
      if (!ReadAll(file, entry.lpData, dataLength)) return 0;
      if (dataLength < entry.dwDataSize) static_cast<char*>(entry.lpData)[dataLength] = '\0';
      entry.bFound = 1;
      return 1;
    }
    Seek(file, dataLength, FILE_CURRENT);
    return 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int Backup_WriteInfotag(void* file, char* name, void* data, unsigned long size) {
  if (!name || (size > 0 && !data)) return 0;
  try {
    std::string bytes;
    if (BackupFormat_AppendInfotag(bytes, name, std::string_view(static_cast<const char*>(data), size)) !=
            BackupError::None ||
        !WriteAll(file, bytes.data(), bytes.size()))
      return 0;
    ++nInfotagsWritten;
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

int Backup_WriteInfotagString(void* file, char* name, char* text) {
  if (!text) return 0;
  return Backup_WriteInfotag(file, name, text, static_cast<unsigned long>(std::strlen(text) + 1));
}

int Backup_SaveSubkey(void* file, HKEY parent, char* keyName, REGSAM view) {
  // An empty name would open the parent itself and store it under a name no reader accepts.
  if (!keyName || !BackupFormat_IsKeyName(keyName, Backup_ProcessText())) return 0;
  try {
    BackupKey tree;
    if (!RegKeyTree_Read(parent, keyName, &tree, view)) return 0;
    std::string bytes;
    if (BackupFormat_AppendKeyRecord(bytes, tree, Backup_ProcessText()) != BackupError::None) return 0;
    return WriteAll(file, bytes.data(), bytes.size()) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int Backup_RestoreSubkey(void* file, HKEY parent) {
  try {
    LONGLONG start = 0;
    std::string bytes;
    if (!Seek(file, 0, FILE_CURRENT, &start) || !ReadRest(file, &bytes)) return 0;
    BackupKey key;
    std::size_t consumed = 0;
    const BackupError error =
        BackupFormat_DecodeKeyRecord(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &key,
                                     &consumed, Backup_ProcessText());
    if (error != BackupError::None || !Seek(file, start + static_cast<LONGLONG>(consumed), FILE_BEGIN))
      return 0;
    return RegKeyTree_Write(parent, key, 0) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

void Backup_SetDirectoryForTests(const char* directory) { directoryForTests = directory ? directory : ""; }

BackupText Backup_ProcessText() { return Text_ProcessIsUtf8() ? BackupText::Utf8 : BackupText::Ansi; }

bool Backup_TextToProcess(std::string* text, BackupText fileText) {
  if (STR_IsPlainAscii(*text)) return true;
  try {
    std::string converted;
    if (!Text_Convert(*text, FileCodePage(fileText), CP_ACP, &converted)) return false;
    *text = std::move(converted);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Restoring over an entry that exists ----------------------------------------------------------------

namespace {

// The existing entry of the backup's key: ERROR_SUCCESS with its name (display name, else the
// backup's application name, else the key name); an entry that exists but may not be read counts as
// existing too.
LONG ExistingEntry(const BackupContents& contents, int source, std::string* name) {
  RegKey entry;
  const LONG opened = UninstallSource_OpenKey(source, contents.root.name.c_str(), KEY_READ, entry.receive());
  if (opened == ERROR_FILE_NOT_FOUND) return opened;
  *name = contents.root.name;
  for (const BackupInfotag& tag : contents.infotags) {
    std::string text = tag.data.substr(0, tag.data.find('\0'));
    if (tag.name == kApplicationNameTag && !text.empty() &&
        Backup_TextToProcess(&text, BackupFormat_TextOf(contents)))
      *name = text;
  }
  if (opened == ERROR_SUCCESS) {
    if (char* displayName = REG_DupValue(entry, "DisplayName")) {
      *name = displayName;
      free(displayName);
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace

bool Backup_ReadEntryBackup(const char* path, BackupContents* contents, int* source) {
  try {
    BackupContents read;
    if (!path || !ReadBackupFile(path, &read)) return false;
    *source = SourceOf(read);
    *contents = std::move(read);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool Backup_TargetExists(const char* path, std::string* name) {
  try {
    BackupContents contents;
    if (!path || !ReadBackupFile(path, &contents)) return false;
    const int source = SourceOf(contents);
    std::string found;
    if (source < 0 || ExistingEntry(contents, source, &found) != ERROR_SUCCESS) return false;
    if (name) *name = found;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int Backup_RestoreOverExisting(const char* path) {
  try {
    BackupContents contents;
    if (!path || !ReadBackupFile(path, &contents)) return 0;
    const int source = SourceOf(contents);
    std::string name;
    if (source < 0) return 0;
    if (ExistingEntry(contents, source, &name) == ERROR_SUCCESS) {
      std::vector<char> keyName(contents.root.name.begin(), contents.root.name.end());
      keyName.push_back('\0');
      std::vector<char> appName(name.begin(), name.end());
      appName.push_back('\0');
      if (!Backup_Create(keyName.data(), appName.data(), source)) return 0;
    }
    std::vector<char> file(path, path + std::strlen(path) + 1);
    return Backup_Restore(file.data());
  } catch (const std::exception&) {
    return 0;
  }
}
