#include "backup/backup_file_win.h"

#include <cstring>
#include <cwchar>
#include <exception>
#include <string>
#include <vector>

#include "backup/backup_format.h"
#include "backup/leftover_set_win.h"
#include "backup/reg_file_win.h"
#include "catalogue/registry_hold_win.h"
#include "catalogue/registry_key_tree_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"

char BackupBuffer[kBackupBufferSize];

bool (*Backup_WriteTreeFn)(HKEY parent, const KeyTree& key, REGSAM view) = RegKeyTree_Write;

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

// A name or text the registry holds in UTF-16, as this process's 8-bit text; false unless the 8-bit
// text turns back into the very same units, as a restore will turn it.
bool ExactText(std::wstring_view wide, std::string* text) {
  std::wstring back;
  return Text_FromWide(wide, CP_ACP, text) && Text_ToWide(*text, CP_ACP, &back) && back == wide;
}

// A name for a message: exact where it can be, else with what has no place replaced.
std::string Readable(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const std::string text = Text_Narrow(wide);
  return text.empty() ? "?" : text;
}

// The held tree as a backup holds it: names and text data in 8-bit text, other data byte for byte.
// What cannot be carried exactly is named in *inexact (path below the uninstall key).
void ToBackupTree(const HeldKey& held, const std::string& path, BackupKey* key,
                  std::vector<std::string>* inexact) {
  if (!ExactText(held.name, &key->name)) inexact->push_back(path);
  for (const HeldValue& heldValue : held.values) {
    BackupValue value;
    value.type = heldValue.type;
    const std::string where =
        path + " : " + (heldValue.name.empty() ? std::string("(Default)") : Readable(heldValue.name));
    bool exact = ExactText(heldValue.name, &value.name);
    if (BackupFormat_IsTextType(heldValue.type)) {
      // The ANSI calls convert text data whole, unit by unit: an odd byte has no unit to be.
      const std::size_t units = heldValue.data.size() / 2;
      std::wstring wide(units, L'\0');
      if (units) std::memcpy(&wide[0], heldValue.data.data(), units * 2);
      exact = exact && heldValue.data.size() % 2 == 0 && ExactText(wide, &value.data);
    } else {
      value.data.assign(heldValue.data.begin(), heldValue.data.end());
    }
    if (!exact) inexact->push_back(where);
    key->values.push_back(std::move(value));
  }
  for (const HeldKey& heldSub : held.subkeys) {
    key->subkeys.emplace_back();
    ToBackupTree(heldSub, path + "\\" + Readable(heldSub.name), &key->subkeys.back(), inexact);
  }
}

bool CreateBackupOfTree(const BackupKey& tree, const char* appName, int source) {
  const BackupText processText = Backup_ProcessText();
  if (!BackupFormat_IsKeyName(tree.name, processText)) return false;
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
  std::string name = appName ? appName : "";
  // A failed infotag write is a failed backup: the header would not count the bytes already written.
  if (!Seek(file.get(), kBackupHeaderSize, FILE_BEGIN) ||
      !Backup_WriteInfotagString(file.get(), tagName, &name[0]) || !WriteSourceInfotag(file.get(), source) ||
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

bool CreateBackupOfHold(const HeldKey& held, const char* appName, int source,
                        std::vector<std::string>* inexact) {
  BackupKey tree;
  std::vector<std::string> parts;
  ToBackupTree(held, Readable(held.name), &tree, &parts);
  if (inexact) *inexact = parts;
  return parts.empty() && CreateBackupOfTree(tree, appName, source);
}

// The entry keyName of the source, held whole through the wide calls.
LONG HoldEntry(HKEY uninstall, int source, const std::string& keyName, HeldKey* held) {
  return RegHold_Read(uninstall, Text_Wide(keyName.c_str()), UninstallSource_View(source), held);
}

bool CreateBackup(char* keyName, char* appName, int source) {
  // An empty name would hold the uninstall key itself; a path is not one entry.
  if (!keyName || !BackupFormat_IsKeyName(keyName, Backup_ProcessText())) return false;
  RegKey uninstall;
  if (UninstallSource_OpenKey(source, nullptr, KEY_READ, uninstall.receive()) != ERROR_SUCCESS) return false;
  HeldKey held;
  return HoldEntry(uninstall, source, keyName, &held) == ERROR_SUCCESS &&
         CreateBackupOfHold(held, appName, source, nullptr);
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

std::string Backup_DirectoryPath() {
  try {
    return BackupDirectory();
  } catch (const std::exception&) {
    return std::string();
  }
}

int Backup_Create(char* keyName, char* appName, int source) {
  try {
    return CreateBackup(keyName, appName, source) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int Backup_CreateFromHold(const HeldKey& held, const char* appName, int source,
                          std::vector<std::string>* inexact) {
  try {
    return CreateBackupOfHold(held, appName, source, inexact) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int Backup_Restore(char* path) { return Backup_RestoreEntry(path).outcome == EntryRestore::kRestored; }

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

// The application name the backup file gives, in this process's text; empty without one.
std::string BackupAppName(const BackupContents& contents) {
  for (const BackupInfotag& tag : contents.infotags) {
    std::string text = tag.data.substr(0, tag.data.find('\0'));
    if (tag.name == kApplicationNameTag && !text.empty() &&
        Backup_TextToProcess(&text, BackupFormat_TextOf(contents)))
      return text;
  }
  return std::string();
}

// The name of a held entry, for its backup: its display name as stored, else the key name.
std::string HeldDisplayName(const HeldKey& held) {
  for (const HeldValue& value : held.values) {
    if (_wcsicmp(value.name.c_str(), L"DisplayName") != 0 ||
        (value.type != REG_SZ && value.type != REG_EXPAND_SZ))
      continue;
    std::wstring text(value.data.size() / 2, L'\0');
    if (!text.empty()) std::memcpy(&text[0], value.data.data(), text.size() * 2);
    text.resize(std::wcslen(text.c_str()));
    std::string name;
    if (!text.empty() && Text_FromWide(text, CP_ACP, &name) && STR_HasVisibleCharsA(name.c_str()))
      return name;
  }
  return Readable(held.name);
}

// The existing entry of the backup's key: ERROR_SUCCESS with its name (display name, else the
// backup's application name, else the key name); an entry that exists but may not be read counts as
// existing too.
LONG ExistingEntry(const BackupContents& contents, int source, std::string* name) {
  RegKey entry;
  const LONG opened = UninstallSource_OpenKey(source, contents.root.name.c_str(), KEY_READ, entry.receive());
  if (opened == ERROR_FILE_NOT_FOUND) return opened;
  *name = contents.root.name;
  const std::string appName = BackupAppName(contents);
  if (!appName.empty()) *name = appName;
  if (opened == ERROR_SUCCESS) {
    if (char* displayName = REG_DupValue(entry, "DisplayName")) {
      *name = displayName;
      free(displayName);
    }
  }
  return ERROR_SUCCESS;
}

// Undoes a restore that failed part-way: what it wrote goes, and the entry as it was held comes back
// (none when there was none). The parts that could not be put back.
std::vector<std::string> PutBack(HKEY uninstall, int source, const std::string& keyName, bool existed,
                                 HeldKey* before) {
  const REGSAM view = UninstallSource_View(source);
  std::vector<std::string> lost;
  HeldKey written;
  const LONG now = HoldEntry(uninstall, source, keyName, &written);
  if (now == ERROR_SUCCESS) {
    if (!RegHold_Delete(uninstall, &written, view)) lost.push_back(keyName);
  } else if (now != ERROR_FILE_NOT_FOUND) {
    lost.push_back(keyName);
  }
  if (existed) {
    for (const std::wstring& part : RegHold_Restore(uninstall, RegHold_MarkedWhole(*before), view))
      lost.push_back(Readable(part));
  }
  return lost;
}

EntryRestoreResult RestoreEntry(const char* path) {
  EntryRestoreResult result;
  // Checked and converted whole before the first registry write.
  BackupContents contents;
  if (!path || !ReadBackupFile(path, &contents)) return result;
  const int source = SourceOf(contents);
  result.outcome = EntryRestore::kNoPlace;
  // A key this program does not know: never guess where it belongs.
  if (source < 0 || !UninstallSource_Available(source)) return result;
  RegKey uninstall;
  // The machine's key is always there; a user's uninstall key exists only once a program registered.
  const LONG opened =
      source == kSourceMachine
          ? UninstallSource_OpenKey(source, nullptr, KEY_READ | KEY_WRITE, uninstall.receive())
          : UninstallSource_CreateKey(source, KEY_READ | KEY_WRITE, uninstall.receive());
  if (opened != ERROR_SUCCESS) return result;
  const REGSAM view = UninstallSource_View(source);
  const std::string& keyName = contents.root.name;

  // The entry as it is now, held whole and checked to be removable before anything changes.
  HeldKey before;
  const LONG held = HoldEntry(uninstall, source, keyName, &before);
  result.existed = held == ERROR_SUCCESS;
  result.outcome = EntryRestore::kNotHeld;
  if (held != ERROR_SUCCESS && held != ERROR_FILE_NOT_FOUND) return result;
  if (result.existed) {
    if (!RegHold_FindUndeletable(uninstall, before, view).empty()) return result;
    result.outcome = EntryRestore::kNotBackedUp;
    std::string name = HeldDisplayName(before);
    if (!CreateBackupOfHold(before, name.c_str(), source, &result.inexact)) return result;
    // Replaced, not merged into: what the backup does not hold must not stay behind.
    if (!RegHold_Delete(uninstall, &before, view)) {
      for (const std::wstring& part : RegHold_Restore(uninstall, before, view))
        result.notPutBack.push_back(Readable(part));
      result.outcome = result.notPutBack.empty() ? EntryRestore::kUndone : EntryRestore::kPartlyLost;
      return result;
    }
  }
  if (Backup_WriteTreeFn(uninstall, contents.root, view)) {
    result.outcome = EntryRestore::kRestored;
    return result;
  }
  result.notPutBack = PutBack(uninstall, source, keyName, result.existed, &before);
  result.outcome = result.notPutBack.empty() ? EntryRestore::kUndone : EntryRestore::kPartlyLost;
  return result;
}

}  // namespace

EntryRestoreResult Backup_RestoreEntry(const char* path) {
  try {
    return RestoreEntry(path);
  } catch (const std::exception&) {
    // Only memory runs out here, before a write or while the undo is gathered: say nothing was done
    // only when that is so.
    EntryRestoreResult result;
    result.outcome = EntryRestore::kPartlyLost;
    return result;
  }
}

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
  return Backup_RestoreEntry(path).outcome == EntryRestore::kRestored ? 1 : 0;
}
