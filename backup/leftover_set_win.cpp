#include "backup/leftover_set_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <exception>
#include <set>

#include "backup/backup_file_win.h"
#include "backup/backup_format.h"
#include "backup/leftover_manifest.h"
#include "catalogue/registry_hold_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"

namespace {

std::set<std::string> linksForTests;  // folded paths

constexpr int kMoveAttempts = 8;
constexpr DWORD kMoveRetryMs = 60;
bool crossVolumeForTests = false;

std::string Folded(std::string text) {
  for (char& c : text) c = FoldLowerA(c);
  return text;
}

std::string Join(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

bool IsRegistryKind(LeftoverKind kind) { return kind == LeftoverKind::kKey || kind == LeftoverKind::kValue; }

// Attributes SetFileAttributes takes: the folder and link bits are the item's nature, not settable.
DWORD Settable(DWORD attributes) {
  attributes &= ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool Exists(const std::string& path) {
  return LeftoverFs_Attributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::uint64_t Pack(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME Unpack(std::uint64_t value) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(value);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return time;
}

std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = text ? text : "error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!message.empty() && IsBlankByte(message.back())) message.pop_back();
  return message;
}

// The names inside a folder, without "." and "..".
std::vector<std::string> Children(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(Join(folder, "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (std::strcmp(found.cFileName, ".") && std::strcmp(found.cFileName, ".."))
      names.push_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

// Deletes a tree. A link goes as the link itself; nothing behind it is touched. What stays keeps its
// attributes: a read-only item that could not be deleted is read-only again.
bool DeleteTree(const std::string& path) {
  const DWORD attributes = LeftoverFs_Attributes(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) SetFileAttributesA(path.c_str(), Settable(attributes & ~FILE_ATTRIBUTE_READONLY));
  bool deleted = true;
  if (!IsFolder(attributes)) {
    deleted = DeleteFileA(path.c_str()) != 0;
  } else {
    if (!LeftoverFs_IsLink(attributes))
      for (const std::string& name : Children(path))
        if (!DeleteTree(Join(path, name))) {
          deleted = false;
          break;
        }
    deleted = deleted && RemoveDirectoryA(path.c_str()) != 0;
  }
  if (!deleted && readOnly) {
    const DWORD error = GetLastError();
    SetFileAttributesA(path.c_str(), Settable(attributes));
    SetLastError(error);
  }
  return deleted;
}

bool SameBytes(const std::string& a, const std::string& b) {
  HANDLE fa = CreateFileA(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE fb = CreateFileA(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  bool same = fa != INVALID_HANDLE_VALUE && fb != INVALID_HANDLE_VALUE;
  std::vector<char> ba(1 << 16), bb(1 << 16);
  while (same) {
    DWORD ra = 0, rb = 0;
    if (!ReadFile(fa, ba.data(), static_cast<DWORD>(ba.size()), &ra, nullptr) ||
        !ReadFile(fb, bb.data(), static_cast<DWORD>(bb.size()), &rb, nullptr) || ra != rb ||
        std::memcmp(ba.data(), bb.data(), ra) != 0) {
      same = false;
      break;
    }
    if (ra == 0) break;
  }
  if (fa != INVALID_HANDLE_VALUE) CloseHandle(fa);
  if (fb != INVALID_HANDLE_VALUE) CloseHandle(fb);
  return same;
}

bool SetTimes(const std::string& path, const FILETIME* creation, const FILETIME* lastWrite) {
  HANDLE handle =
      CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool set = SetFileTime(handle, creation, nullptr, lastWrite) != 0;
  CloseHandle(handle);
  return set;
}

// A copy of a tree, compared byte for byte, with attributes and times. Links are refused: copying one
// would copy what lies behind it.
bool CopyTree(const std::string& from, const std::string& to, std::string* why) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(from.c_str(), GetFileExInfoStandard, &data)) {
    *why = SystemMessage(GetLastError());
    return false;
  }
  const DWORD attributes = LeftoverFs_Attributes(from.c_str());
  if (LeftoverFs_IsLink(attributes)) {
    *why = from + " is a link, which is not copied to another volume";
    return false;
  }
  if (IsFolder(attributes)) {
    if (!CreateDirectoryA(to.c_str(), nullptr)) {
      *why = SystemMessage(GetLastError());
      return false;
    }
    for (const std::string& name : Children(from))
      if (!CopyTree(Join(from, name), Join(to, name), why)) return false;
  } else {
    if (!CopyFileA(from.c_str(), to.c_str(), TRUE)) {
      *why = SystemMessage(GetLastError());
      return false;
    }
    if (!SameBytes(from, to)) {
      *why = "the copy of " + from + " differs from it";
      return false;
    }
  }
  SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!SetTimes(to, &data.ftCreationTime, &data.ftLastWriteTime) ||
      !SetFileAttributesA(to.c_str(), Settable(attributes))) {
    *why = "the attributes of " + from + " could not be copied";
    return false;
  }
  return true;
}

// Moves a file-system item, the link itself when it is one: a rename, or else copy, compare, then
// delete. A source that cannot be deleted whole after a copy keeps what it still had and gets back
// what went.
bool MoveItem(const std::string& from, const std::string& to, std::string* why) {
  DWORD error = ERROR_NOT_SAME_DEVICE;
  // Another program holding a file open for a moment (the shell noting a change, a search indexer, a
  // virus scanner) makes a rename fail now and succeed a little later.
  for (int attempt = 0; !crossVolumeForTests; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), 0)) return true;
    error = GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION && error != ERROR_ACCESS_DENIED) ||
        attempt == kMoveAttempts - 1)
      break;
    Sleep(kMoveRetryMs);
  }
  if (error != ERROR_NOT_SAME_DEVICE) {
    *why = SystemMessage(error);
    return false;
  }
  // Across volumes the rename checked nothing: what stands at the destination is not ours to replace,
  // and not ours to delete when the copy fails.
  if (Exists(to)) {
    *why = to + " exists";
    return false;
  }
  if (!CopyTree(from, to, why)) {
    DeleteTree(to);
    return false;
  }
  if (!DeleteTree(from)) {
    *why = SystemMessage(GetLastError());
    std::string ignored;
    // Whatever the deletion took comes back from the copy; the copy then goes, unless something could
    // not come back: then the copy is the only one left and stays.
    const std::function<bool(const std::string&, const std::string&)> mergeBack =
        [&](const std::string& copy, const std::string& original) {
          const DWORD attributes = LeftoverFs_Attributes(original.c_str());
          if (attributes == INVALID_FILE_ATTRIBUTES) return CopyTree(copy, original, &ignored);
          bool back = true;
          if (IsFolder(attributes) && !LeftoverFs_IsLink(attributes))
            for (const std::string& name : Children(copy))
              back = mergeBack(Join(copy, name), Join(original, name)) && back;
          return back;
        };
    if (mergeBack(to, from)) DeleteTree(to);
    return false;
  }
  return true;
}

// Registry -------------------------------------------------------------------------------------------
//
// Every call goes through the wide registry functions, most through regHoldApi (the calls a test can
// refuse), so names and data outside the code page come back exactly.

REGSAM View(int root) { return UninstallSource_View(root); }

std::string LastName(const std::string& keyPath) {
  const std::size_t slash = keyPath.rfind('\\');
  return slash == std::string::npos ? keyPath : keyPath.substr(slash + 1);
}

std::vector<std::wstring> WideSteps(const std::string& keyPath, bool* ok) {
  std::wstring wide;
  *ok = Text_ToWide(keyPath, CP_ACP, &wide);
  std::vector<std::wstring> steps;
  for (std::size_t at = 0; *ok;) {
    const std::size_t slash = wide.find(L'\\', at);
    steps.push_back(wide.substr(at, slash == std::wstring::npos ? std::wstring::npos : slash - at));
    if (slash == std::wstring::npos) break;
    at = slash + 1;
  }
  return steps;
}

std::string RegistryText(int root, const std::vector<std::wstring>& steps, std::size_t count) {
  std::wstring path;
  for (std::size_t i = 0; i < count; ++i) path += (i ? L"\\" : L"") + steps[i];
  std::string text;
  Text_FromWide(path, CP_ACP, &text);
  return std::string(Leftover_RootName(root)) + "\\" + text;
}

// The open keys from the root down to one key, closed together.
struct KeyChain {
  std::vector<HKEY> keys;
  std::vector<std::wstring> names;
  std::size_t created = 0;  // how many of the last keys this chain made
  ~KeyChain() {
    for (HKEY key : keys) RegCloseKey(key);
  }
  HKEY last(HKEY root) const { return keys.empty() ? root : keys.back(); }
};

// Opens the steps below root up to `count` (going on from where the chain stands), refusing a
// registry link on the way; the last with `lastAccess` as well. With `create`, missing keys are made
// (counted in chain->created). ERROR_SUCCESS, or the failure with *why saying what refused.
LONG OpenSteps(int root, const std::vector<std::wstring>& steps, std::size_t count, bool create,
               REGSAM lastAccess, KeyChain* chain, std::string* why) {
  const HKEY rootKey = UninstallSource_Root(root);
  const REGSAM view = View(root);
  for (std::size_t i = chain->keys.size(); i < count; ++i) {
    const HKEY parent = chain->last(rootKey);
    if (REG_IsLink(parent, steps[i].c_str(), view)) {
      *why = RegistryText(root, steps, i + 1) + " is a registry link";
      return ERROR_ACCESS_DENIED;
    }
    const REGSAM access =
        KEY_READ | (create ? KEY_CREATE_SUB_KEY : 0) | (i + 1 == count ? lastAccess : 0) | view;
    HKEY key = nullptr;
    LONG status = regHoldApi.openKey(parent, steps[i].c_str(), 0, access, &key);
    if (status == ERROR_FILE_NOT_FOUND && create) {
      status = regHoldApi.createKey(parent, steps[i].c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                    nullptr, &key, nullptr);
      if (status == ERROR_SUCCESS) ++chain->created;
    }
    if (status != ERROR_SUCCESS) {
      *why = status == ERROR_FILE_NOT_FOUND ? "it is gone" : "it could not be opened";
      return status;
    }
    chain->keys.push_back(key);
    chain->names.push_back(steps[i]);
  }
  return ERROR_SUCCESS;
}

// Removes the keys a chain made, deepest first; they hold nothing else.
void DropCreated(int root, KeyChain* chain) {
  const HKEY rootKey = UninstallSource_Root(root);
  for (; chain->created > 0; --chain->created) {
    RegCloseKey(chain->keys.back());
    chain->keys.pop_back();
    HeldKey empty;
    empty.name = chain->names.back();
    chain->names.pop_back();
    RegHold_Delete(chain->last(rootKey), &empty, View(root));
  }
}

bool QueryValue(HKEY key, const std::wstring& name, DWORD* type, std::vector<BYTE>* data) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
    data->assign(size > 0 ? size : 1, 0);
    DWORD read = size;
    const LONG status = RegQueryValueExW(key, name.c_str(), nullptr, type, data->data(), &read);
    if (status == ERROR_MORE_DATA) continue;  // grew meanwhile
    if (status != ERROR_SUCCESS) return false;
    data->resize(read);
    return true;
  }
  return false;
}

// Names go into a set's file as UTF-8; one that cannot come back exactly (a lone surrogate) is refused.
bool ToUtf8(const std::wstring& wide, std::string* out) {
  std::wstring back;
  return Text_FromWide(wide, CP_UTF8, out) && Text_ToWide(*out, CP_UTF8, &back) && back == wide;
}

bool ToStored(const HeldKey& held, BackupKey* key) {
  if (!ToUtf8(held.name, &key->name)) return false;
  for (const HeldValue& value : held.values) {
    BackupValue stored;
    if (!ToUtf8(value.name, &stored.name)) return false;
    stored.type = value.type;
    stored.data.assign(value.data.begin(), value.data.end());
    key->values.push_back(std::move(stored));
  }
  for (const HeldKey& subkey : held.subkeys) {
    key->subkeys.emplace_back();
    if (!ToStored(subkey, &key->subkeys.back())) return false;
  }
  return true;
}

// The tree of a set's registry file, as the wide calls write it: names in UTF-8 and raw data (files
// marked raw), or, from a set made before, 8-bit names and text data in the file's code page. Every
// key and value is marked to be written.
bool FromStored(const BackupKey& key, bool raw, BackupText text, HeldKey* held) {
  const auto wide = [&](const std::string& bytes, std::wstring* out) {
    if (raw) return Text_ToWide(bytes, CP_UTF8, out);
    std::string inProcess = bytes;
    return Backup_TextToProcess(&inProcess, text) && Text_ToWide(inProcess, CP_ACP, out);
  };
  if (!wide(key.name, &held->name)) return false;
  held->deleted = true;
  for (const BackupValue& value : key.values) {
    HeldValue back;
    if (!wide(value.name, &back.name)) return false;
    back.type = value.type;
    back.deleted = true;
    if (!raw && BackupFormat_IsTextType(value.type)) {
      std::wstring data;
      if (!wide(value.data, &data)) return false;
      const BYTE* bytes = reinterpret_cast<const BYTE*>(data.data());
      back.data.assign(bytes, bytes + data.size() * sizeof(wchar_t));
    } else {
      back.data.assign(value.data.begin(), value.data.end());
    }
    held->values.push_back(std::move(back));
  }
  for (const BackupKey& subkey : key.subkeys) {
    held->subkeys.emplace_back();
    if (!FromStored(subkey, raw, text, &held->subkeys.back())) return false;
  }
  return true;
}

// What is needed to put one registry item back: its tree as read, with what a deletion removed marked.
struct RegistryHold {
  HeldKey tree;  // a key: its whole tree; a value: its key holding that one value
};

// Reads a registry item (refusing a link anywhere on the way) into *hold and its saved form.
bool ReadRegistryItem(const LeftoverManifestEntry& entry, RegistryHold* hold, BackupKey* saved,
                      std::string* why) {
  bool ok = false;
  const std::vector<std::wstring> steps = WideSteps(entry.path, &ok);
  if (!ok) {
    *why = "its name could not be read";
    return false;
  }
  KeyChain chain;
  if (OpenSteps(entry.root, steps, steps.size() - 1, false, 0, &chain, why) != ERROR_SUCCESS) return false;
  const HKEY parent = chain.last(UninstallSource_Root(entry.root));
  const REGSAM view = View(entry.root);
  if (entry.kind == LeftoverKind::kKey) {
    const LONG status = RegHold_Read(parent, steps.back(), view, &hold->tree);
    if (status != ERROR_SUCCESS) {
      *why = status == ERROR_FILE_NOT_FOUND ? "it is gone" : "it could not be read";
      return false;
    }
  } else {
    std::wstring valueName;
    if (OpenSteps(entry.root, steps, steps.size(), false, 0, &chain, why) != ERROR_SUCCESS) return false;
    HeldValue value;
    if (!Text_ToWide(entry.valueName, CP_ACP, &valueName) ||
        !QueryValue(chain.keys.back(), valueName, &value.type, &value.data)) {
      *why = "it could not be read";
      return false;
    }
    value.name = valueName;
    hold->tree = HeldKey();
    hold->tree.name = steps.back();
    hold->tree.values.push_back(std::move(value));
  }
  if (!ToStored(hold->tree, saved)) {
    *why = "it could not be read";
    return false;
  }
  return true;
}

// Deletes a registry item that ReadRegistryItem held, checking first that all of it may go; a
// deletion refused part-way puts back what it took (*allBack false when even that fails).
bool DeleteRegistryItem(const LeftoverManifestEntry& entry, RegistryHold* hold, bool* allBack,
                        std::string* why) {
  bool ok = false;
  const std::vector<std::wstring> steps = WideSteps(entry.path, &ok);
  KeyChain chain;
  if (!ok || OpenSteps(entry.root, steps, steps.size() - 1, false, 0, &chain, why) != ERROR_SUCCESS)
    return false;
  const HKEY parent = chain.last(UninstallSource_Root(entry.root));
  const REGSAM view = View(entry.root);
  *why = "it could not be deleted";
  if (entry.kind == LeftoverKind::kKey) {
    if (!RegHold_FindUndeletable(parent, hold->tree, view).empty()) return false;
    if (RegHold_Delete(parent, &hold->tree, view)) return true;
    if (!RegHold_Restore(parent, hold->tree, view).empty()) *allBack = false;
    return false;
  }
  if (OpenSteps(entry.root, steps, steps.size(), false, KEY_SET_VALUE, &chain, why) != ERROR_SUCCESS)
    return false;
  *why = "it could not be deleted";
  hold->tree.values[0].deleted =
      regHoldApi.deleteValue(chain.keys.back(), hold->tree.values[0].name.c_str()) == ERROR_SUCCESS;
  return hold->tree.values[0].deleted;
}

// Writes a registry item back where its manifest line says: the keys above it are made when missing,
// refusing a registry link on the way. Whole or not at all: what a refused write had written goes
// again, and so do the keys it made.
bool WriteRegistryItem(const LeftoverManifestEntry& entry, const HeldKey& tree, std::string* why) {
  bool ok = false;
  const std::vector<std::wstring> steps = WideSteps(entry.path, &ok);
  if (!ok) return false;
  KeyChain chain;
  if (OpenSteps(entry.root, steps, steps.size() - 1, true, 0, &chain, why) != ERROR_SUCCESS) {
    DropCreated(entry.root, &chain);
    return false;
  }
  const HKEY parent = chain.last(UninstallSource_Root(entry.root));
  const REGSAM view = View(entry.root);
  if (REG_IsLink(parent, steps.back().c_str(), view)) {
    *why = RegistryText(entry.root, steps, steps.size()) + " is a registry link";
    DropCreated(entry.root, &chain);
    return false;
  }
  HKEY existing = nullptr;
  const bool keyExisted =
      regHoldApi.openKey(parent, steps.back().c_str(), 0, KEY_READ | view, &existing) == ERROR_SUCCESS;
  if (existing) RegCloseKey(existing);
  if (RegHold_Restore(parent, tree, view).empty()) return true;
  *why = "it could not be written";
  HeldKey written = tree;
  if (entry.kind == LeftoverKind::kKey || !keyExisted) {
    RegHold_Delete(parent, &written, view);
  } else {
    HKEY key = nullptr;
    if (regHoldApi.openKey(parent, steps.back().c_str(), 0, KEY_READ | KEY_WRITE | view, &key) ==
        ERROR_SUCCESS) {
      regHoldApi.deleteValue(key, tree.values[0].name.c_str());
      RegCloseKey(key);
    }
  }
  DropCreated(entry.root, &chain);
  return false;
}

// Whether the item's key, or its value, is there now (a link standing there counts as there).
bool RegistryItemExists(const LeftoverManifestEntry& entry) {
  bool ok = false;
  const std::vector<std::wstring> steps = WideSteps(entry.path, &ok);
  if (!ok) return false;
  const REGSAM view = View(entry.root);
  std::wstring path;
  for (std::size_t i = 0; i < steps.size(); ++i) path += (i ? L"\\" : L"") + steps[i];
  HKEY key = nullptr;
  if (RegOpenKeyExW(UninstallSource_Root(entry.root), path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ | view,
                    &key) != ERROR_SUCCESS)
    return false;
  bool exists = true;
  std::wstring valueName;
  if (entry.kind == LeftoverKind::kValue)
    exists = Text_ToWide(entry.valueName, CP_ACP, &valueName) &&
             RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return exists;
}

// Files of a set ------------------------------------------------------------------------------------

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size() && FlushFileBuffers(file);
  CloseHandle(file);
  // Replaced in one step, so a set always has a whole manifest.
  if (!ok || !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (1 << 30);
  if (ok) {
    bytes->resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    ok = bytes->empty() || (ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
                            read == bytes->size());
  }
  CloseHandle(file);
  return ok;
}

std::string StoredPath(const std::string& set, const LeftoverManifestEntry& entry) {
  const std::string number = std::to_string(entry.number);
  return IsRegistryKind(entry.kind) ? Join(Join(set, "registry"), number + ".bak")
                                    : Join(Join(set, "files"), number);
}

bool WriteManifest(const std::string& set, const LeftoverManifest& manifest) {
  return WriteWholeFile(Join(set, kLeftoverManifestFile), LeftoverManifest_Encode(manifest));
}

bool ReadManifest(const std::string& set, LeftoverManifest* manifest) {
  std::string text;
  return ReadWholeFile(Join(set, kLeftoverManifestFile), &text) && LeftoverManifest_Decode(text, manifest);
}

LeftoverItem ItemOf(const LeftoverManifestEntry& entry) {
  LeftoverItem item;
  item.kind = entry.kind;
  item.path = entry.path;
  item.root = entry.root;
  item.valueName = entry.valueName;
  return item;
}

std::string ToUtf8Text(const std::string& text) {
  std::string utf8;
  return Text_Convert(text, CP_ACP, CP_UTF8, &utf8) ? utf8 : std::string();
}

std::string KeyText(const LeftoverManifestEntry& entry) {
  const char* root = Leftover_RootName(entry.root);
  return std::string(root ? root : "") + "\\" + entry.path;
}

// A set's registry file: the item's tree with its names in UTF-8 and its data as the registry holds it,
// marked so, and the key it goes back to.
bool SaveRegistryFile(const std::string& path, const std::string& programName,
                      const LeftoverManifestEntry& entry, const BackupKey& saved) {
  std::string name, key;
  if (!Text_Convert(programName, CP_ACP, CP_UTF8, &name) ||
      !Text_Convert(KeyText(entry), CP_ACP, CP_UTF8, &key))
    return false;
  BackupContents contents;
  const std::string zero(1, '\0');
  contents.infotags.push_back({kApplicationNameTag, name + zero});
  contents.infotags.push_back({kLeftoverKeyInfotag, key + zero});
  contents.infotags.push_back({kEncodingTag, kUtf8Encoding + zero});
  contents.infotags.push_back({kLeftoverRawDataInfotag, "raw" + zero});
  contents.root = saved;
  std::string bytes;
  return BackupFormat_Encode(contents, &bytes) == BackupError::None && WriteWholeFile(path, bytes);
}

std::string InfotagText(const BackupContents& contents, const char* name, bool* found) {
  *found = false;
  for (const BackupInfotag& tag : contents.infotags) {
    if (tag.name != name) continue;
    *found = true;
    return tag.data.substr(0, tag.data.find('\0'));
  }
  return std::string();
}

// Reads a set's registry file and checks that it holds exactly the item its manifest line names: the
// same key (in its infotag and as its record's name) and, for a value, that value alone. *tree gets
// it ready to be written, every part marked.
bool LoadRegistryFile(const std::string& path, const LeftoverManifestEntry& entry, HeldKey* tree,
                      std::string* why) {
  std::string bytes;
  BackupContents contents;
  *why = "its saved copy is damaged";
  if (!ReadWholeFile(path, &bytes) ||
      BackupFormat_Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &contents) !=
          BackupError::None)
    return false;
  bool rawFound = false, keyFound = false;
  const bool raw = InfotagText(contents, kLeftoverRawDataInfotag, &rawFound) == "raw" && rawFound;
  const std::string key = InfotagText(contents, kLeftoverKeyInfotag, &keyFound);
  // Files of this version name everything in UTF-8; older ones in the bytes the manifest holds.
  const auto expected = [raw](const std::string& text) { return raw ? ToUtf8Text(text) : text; };
  const BackupKey& root = contents.root;
  const bool sameKey =
      keyFound && key == expected(KeyText(entry)) && root.name == expected(LastName(entry.path));
  const bool sameValue =
      entry.kind == LeftoverKind::kKey ||
      (root.subkeys.empty() && root.values.size() == 1 && root.values[0].name == expected(entry.valueName));
  if (!sameKey || !sameValue) {
    *why = "its saved copy names another place than its manifest";
    return false;
  }
  HeldKey read;
  if (!FromStored(root, raw, BackupFormat_TextOf(contents), &read)) return false;
  *tree = std::move(read);
  return true;
}

std::string BackupsFolder() {
  char buffer[1024];
  Backup_GetDirectory(buffer, sizeof buffer);
  return buffer;
}

bool CreateSetFolder(std::string* folder) {
  const std::string backups = BackupsFolder();
  if (backups.empty()) return false;
  char name[32];
  for (unsigned counter = 0; counter < 0xffff; ++counter) {
    std::snprintf(name, sizeof name, "leftovers%.4x", counter);
    const std::string path = Join(backups, name);
    if (CreateDirectoryA(path.c_str(), nullptr)) {
      *folder = path;
      return CreateDirectoryA(Join(path, "files").c_str(), nullptr) &&
             CreateDirectoryA(Join(path, "registry").c_str(), nullptr);
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// Whether two paths name one folder: the same volume and file index, however they are spelled.
bool SameFolder(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2] = {};
  const std::string* paths[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    HANDLE handle = CreateFileA(paths[i]->c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool read = GetFileInformationByHandle(handle, &info[i]) != 0;
    CloseHandle(handle);
    if (!read) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// A set is a folder (no link) directly in the backups folder holding a manifest file: nothing else is
// restored or deleted as one, so a path given on a command line cannot take a tree elsewhere with it.
bool IsSetFolder(const std::string& set) {
  const DWORD attributes = LeftoverFs_Attributes(set.c_str());
  const DWORD manifest = LeftoverFs_Attributes(Join(set, kLeftoverManifestFile).c_str());
  if (!IsFolder(attributes) || LeftoverFs_IsLink(attributes) || manifest == INVALID_FILE_ATTRIBUTES ||
      IsFolder(manifest) || LeftoverFs_IsLink(manifest))
    return false;
  char full[1024];
  const DWORD length = GetFullPathNameA(set.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return false;
  std::string path(full, length);
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string::npos || slash + 1 == path.size()) return false;
  std::string parent = path.substr(0, slash);
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';
  return SameFolder(parent, BackupsFolder());
}

// Links ---------------------------------------------------------------------------------------------

// The first folder on the way to path that is a link: each folder below its drive root or share, and
// path itself with `self`. Empty when there is none.
std::string LinkOnTheWay(const std::string& path, bool self) {
  std::size_t start = 3;  // after "X:\"
  if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    const std::size_t server = path.find('\\', 2);
    const std::size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
    if (share == std::string::npos) return std::string();
    start = share + 1;
  }
  for (std::size_t slash = path.find('\\', start); slash != std::string::npos;
       slash = path.find('\\', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (LeftoverFs_IsLink(LeftoverFs_Attributes(folder.c_str()))) return folder;
  }
  if (self && LeftoverFs_IsLink(LeftoverFs_Attributes(path.c_str()))) return path;
  return std::string();
}

// A link among the set's own folders.
std::string LinkInSet(const std::string& set) {
  for (const std::string& folder : {set, Join(set, "files"), Join(set, "registry")})
    if (LeftoverFs_IsLink(LeftoverFs_Attributes(folder.c_str()))) return folder;
  return std::string();
}

// Makes the missing folders above an item, noting each it made.
bool CreateFolders(const std::string& path, std::vector<std::string>* made) {
  if (path.empty() || Exists(path)) return true;
  const std::size_t slash = path.rfind('\\');
  if (slash != std::string::npos && slash > 2 && !CreateFolders(path.substr(0, slash), made)) return false;
  if (!CreateDirectoryA(path.c_str(), nullptr)) return GetLastError() == ERROR_ALREADY_EXISTS;
  made->push_back(path);
  return true;
}

void RemoveMade(std::vector<std::string>* made) {
  for (auto it = made->rbegin(); it != made->rend(); ++it) RemoveDirectoryA(it->c_str());
  made->clear();
}

// Whether the item may be taken or put back at all: a plain place, and one the program's rules allow.
LeftoverSetGuard restoreGuard;

bool MayHold(const LeftoverItem& item) {
  return Leftover_IsRestorablePlace(item) && (!restoreGuard || restoreGuard(item));
}

// Removing --------------------------------------------------------------------------------------------

// One item on its way into the set, with what is needed to put it back.
struct Moved {
  LeftoverManifestEntry entry;
  RegistryHold hold;
};

HeldKey MarkedWhole(HeldKey key) {
  key.deleted = true;
  for (HeldValue& value : key.values) value.deleted = true;
  for (HeldKey& subkey : key.subkeys) subkey = MarkedWhole(std::move(subkey));
  return key;
}

// True when the item is back where it was.
bool PutBack(const std::string& set, const Moved& moved) {
  std::string ignored;
  if (IsRegistryKind(moved.entry.kind))
    return WriteRegistryItem(moved.entry, MarkedWhole(moved.hold.tree), &ignored);
  return LinkOnTheWay(moved.entry.path, false).empty() &&
         MoveItem(StoredPath(set, moved.entry), moved.entry.path, &ignored);
}

bool CreateSet(const std::string& programName, const std::vector<LeftoverItem>& items, std::string* folder,
               std::string* report) {
  // What a set could not put back is not taken.
  for (const LeftoverItem& item : items) {
    if (!MayHold(item)) {
      *report = "Could not remove " + Leftover_ItemText(item) +
                ": it lies where a leftover set never puts anything back.";
      return false;
    }
  }
  std::string set;
  if (!CreateSetFolder(&set)) {
    if (!set.empty()) DeleteTree(set);
    *report = "The leftover set could not be made in " + BackupsFolder() + ".";
    return false;
  }
  LeftoverManifest manifest;
  manifest.name = programName;
  std::vector<Moved> done;
  std::string failure;
  bool allBack = true;  // whether a failure leaves nothing behind in the set
  for (std::size_t i = 0; i < items.size() && failure.empty(); ++i) {
    const LeftoverItem& item = items[i];
    Moved moved;
    moved.entry.kind = item.kind;
    moved.entry.number = static_cast<unsigned>(i);
    moved.entry.path = item.path;
    moved.entry.root = item.root;
    moved.entry.valueName = item.valueName;
    std::string why;
    if (Leftover_IsRegistry(item)) {
      BackupKey saved;
      if (!ReadRegistryItem(moved.entry, &moved.hold, &saved, &why)) {
        failure = "Could not remove " + Leftover_ItemText(item) + ": " + why;
        break;
      }
      manifest.entries.push_back(moved.entry);
      if (!SaveRegistryFile(StoredPath(set, moved.entry), programName, moved.entry, saved) ||
          !WriteManifest(set, manifest)) {
        failure = "Could not save " + Leftover_ItemText(item) + " in " + set;
        break;
      }
      // A refused deletion puts back what it took; if it cannot, its saved file stays in the set.
      if (!DeleteRegistryItem(moved.entry, &moved.hold, &allBack, &why)) {
        failure = "Could not remove " + Leftover_ItemText(item) + ": " + why;
        break;
      }
    } else {
      // Checked right before the move: a link may have appeared anywhere on the way since the search.
      const std::string link = LinkOnTheWay(item.path, false);
      if (!link.empty()) {
        failure = "Could not remove " + item.path + ": " + link + " is a link";
        break;
      }
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (!GetFileAttributesExA(item.path.c_str(), GetFileExInfoStandard, &data)) {
        failure = "Could not remove " + item.path + ": it is gone";
        break;
      }
      moved.entry.attributes = LeftoverFs_Attributes(item.path.c_str());
      moved.entry.creationTime = Pack(data.ftCreationTime);
      moved.entry.lastWriteTime = Pack(data.ftLastWriteTime);
      // The manifest names the item before it moves: a set interrupted in between still says where
      // everything it holds belongs.
      manifest.entries.push_back(moved.entry);
      if (!WriteManifest(set, manifest)) {
        failure = "Could not write the manifest of " + set;
        break;
      }
      if (!MoveItem(item.path, StoredPath(set, moved.entry), &why)) {
        failure = "Could not remove " + item.path + ": " + why;
        break;
      }
    }
    done.push_back(std::move(moved));
  }
  if (failure.empty()) {
    *folder = set;
    return true;
  }
  for (auto it = done.rbegin(); it != done.rend(); ++it)
    if (!PutBack(set, *it)) allBack = false;
  // The set is dropped only when everything is back; otherwise it keeps what could not return,
  // the item that failed half-way included.
  for (const LeftoverManifestEntry& entry : manifest.entries)
    if (!IsRegistryKind(entry.kind) && Exists(StoredPath(set, entry))) allBack = false;
  if (allBack) {
    DeleteTree(set);
  } else {
    *folder = set;
    failure += "\r\nNot everything could be put back; the rest is kept in " + set + ".";
  }
  *report = failure;
  return false;
}

// Restoring -------------------------------------------------------------------------------------------

// One manifest line, checked and ready to go back.
struct Returning {
  LeftoverManifestEntry entry;
  LeftoverItem item;
  std::string stored;
  bool present = false;  // in the set (a removal stopped before an item leaves none)
  HeldKey tree;          // registry items: what goes back
};

// Puts one item back; false with *why when it could not, *skipped when something stands there now.
bool RestoreItem(const std::string& set, const Returning& r, bool* skipped, std::string* why) {
  if (IsRegistryKind(r.entry.kind)) {
    if (RegistryItemExists(r.entry)) {
      *skipped = true;
      return false;
    }
    if (!WriteRegistryItem(r.entry, r.tree, why)) return false;
    DeleteFileA(r.stored.c_str());
    return true;
  }
  // Checked right before the move, as on the way in.
  std::string link = LinkInSet(set);
  if (link.empty()) link = LinkOnTheWay(r.entry.path, false);
  if (!link.empty()) {
    *why = link + " is a link";
    return false;
  }
  if (Exists(r.entry.path)) {
    *skipped = true;
    return false;
  }
  std::vector<std::string> made;
  const std::size_t slash = r.entry.path.rfind('\\');
  if (!CreateFolders(slash == std::string::npos ? std::string() : r.entry.path.substr(0, slash), &made) ||
      !MoveItem(r.stored, r.entry.path, why)) {
    RemoveMade(&made);
    return false;
  }
  const FILETIME creation = Unpack(r.entry.creationTime), lastWrite = Unpack(r.entry.lastWriteTime);
  SetFileAttributesA(r.entry.path.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetTimes(r.entry.path, &creation, &lastWrite);
  SetFileAttributesA(r.entry.path.c_str(), Settable(r.entry.attributes));
  return true;
}

// After every item of a format 1 set is back: its manifest cannot show that it named everything the
// set holds, so only what it named goes, and the folder stays when anything else is left in it.
bool DropEmptiedSet(const std::string& set) {
  RemoveDirectoryA(Join(set, "files").c_str());
  RemoveDirectoryA(Join(set, "registry").c_str());
  if (Children(set) != std::vector<std::string>{kLeftoverManifestFile}) return false;
  return DeleteFileA(Join(set, kLeftoverManifestFile).c_str()) && RemoveDirectoryA(set.c_str());
}

int RestoreSet(const std::string& set, std::string* report) {
  if (!IsSetFolder(set)) {
    *report = set + " is no leftover set.";
    return 0;
  }
  const std::string link = LinkInSet(set);
  if (!link.empty()) {
    *report = "Nothing was restored: " + link + " is a link.";
    return 0;
  }
  LeftoverManifest manifest;
  if (!ReadManifest(set, &manifest)) {
    *report = "The manifest of " + set + " is damaged or was altered: nothing was restored.";
    return 0;
  }
  // Everything is checked before anything changes.
  std::vector<Returning> items;
  std::string refused;
  for (const LeftoverManifestEntry& entry : manifest.entries) {
    Returning r;
    r.entry = entry;
    r.item = ItemOf(entry);
    r.stored = StoredPath(set, entry);
    r.present = Exists(r.stored);
    std::string why;
    if (!MayHold(r.item))
      refused += "Refused " + Leftover_ItemText(r.item) + ": no leftover set puts anything there.\r\n";
    else if (r.present && IsRegistryKind(entry.kind) && !LoadRegistryFile(r.stored, entry, &r.tree, &why))
      refused += "Refused " + Leftover_ItemText(r.item) + ": " + why + ".\r\n";
    items.push_back(std::move(r));
  }
  if (!refused.empty()) {
    *report = "Nothing was restored: " + set + " holds what no leftover set would put back.\r\n" + refused;
    return 0;
  }
  // Parents before what they hold: an item inside another comes back into it, rather than make it
  // anew and then find it "there again".
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return Leftover_Depth(items[a].item) < Leftover_Depth(items[b].item);
  });
  std::vector<bool> stays(items.size(), false);
  bool failed = false;
  for (std::size_t i : order) {
    const Returning& r = items[i];
    if (!r.present) continue;  // never moved in: the removal stopped before it
    const std::string text = Leftover_ItemText(r.item);
    bool skipped = false;
    std::string why;
    if (RestoreItem(set, r, &skipped, &why)) continue;
    stays[i] = true;
    if (skipped) {
      *report += "Skipped " + text + ": it exists again.\r\n";
    } else {
      *report += "Could not restore " + text + (why.empty() ? "" : ": " + why) + ".\r\n";
      failed = true;
    }
  }
  LeftoverManifest left;
  left.name = manifest.name;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (stays[i]) left.entries.push_back(items[i].entry);
  if (!left.entries.empty()) {
    if (!WriteManifest(set, left)) {
      *report += "The manifest of " + set + " could not be rewritten.\r\n";
      failed = true;
    }
  } else if (manifest.version >= 2) {
    DeleteTree(set);
  } else if (!DropEmptiedSet(set)) {
    *report += set + " still holds what its manifest does not name; it stays there.\r\n";
  }
  return failed ? 0 : 1;
}

}  // namespace

unsigned long LeftoverFs_Attributes(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && !linksForTests.empty() && linksForTests.count(Folded(path)))
    attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes;
}

bool LeftoverFs_IsLink(unsigned long attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void LeftoverFs_SetLinksForTests(const std::vector<std::string>& paths) {
  linksForTests.clear();
  for (const std::string& path : paths) linksForTests.insert(Folded(path));
}

bool LeftoverFs_IsMarkedLink(const std::string& path) {
  return !linksForTests.empty() && linksForTests.count(Folded(path)) > 0;
}

void LeftoverFs_SetCrossVolumeForTests(bool crossVolume) { crossVolumeForTests = crossVolume; }

void LeftoverSet_SetRestoreGuard(LeftoverSetGuard guard) { restoreGuard = std::move(guard); }

std::string LeftoverSet_FailureText(const std::string& folder, const std::string& report,
                                    const char* separator) {
  const char* lead = folder.empty() ? "Nothing was removed; what had been moved is back in its place."
                                    : "Not everything could be put back where it was.";
  return lead + std::string(separator) + report;
}

bool LeftoverSet_Create(const std::string& programName, const std::vector<LeftoverItem>& items,
                        std::string* folder, std::string* report) {
  std::string ignoredFolder, ignoredReport;
  if (!folder) folder = &ignoredFolder;
  if (!report) report = &ignoredReport;
  report->clear();
  try {
    return CreateSet(programName, items, folder, report);
  } catch (const std::exception&) {
    *report = "Out of memory.";
    return false;
  }
}

int LeftoverSet_Restore(const char* folder, std::string* report) {
  std::string ignored;
  if (!report) report = &ignored;
  report->clear();
  if (!folder) return 0;
  try {
    return RestoreSet(folder, report);
  } catch (const std::exception&) {
    *report += "Out of memory.";
    return 0;
  }
}

bool LeftoverSet_Delete(const char* folder) {
  try {
    // Only a set of the backups folder is deleted this way: a wrong path must not take a tree with it.
    return folder && IsSetFolder(folder) && DeleteTree(folder);
  } catch (const std::exception&) {
    return false;
  }
}

LeftoverSetState LeftoverSet_Examine(const char* folder, std::string* name) {
  try {
    if (!folder || !IsSetFolder(folder)) return LeftoverSetState::kNone;
    LeftoverManifest manifest;
    if (!ReadManifest(folder, &manifest)) return LeftoverSetState::kDamaged;
    if (name) *name = manifest.name;
    return LeftoverSetState::kWhole;
  } catch (const std::exception&) {
    return LeftoverSetState::kNone;
  }
}

bool LeftoverSet_ReadName(const char* folder, std::string* name) {
  return LeftoverSet_Examine(folder, name) == LeftoverSetState::kWhole;
}

std::vector<std::string> LeftoverSet_List() {
  std::vector<std::string> sets;
  const std::string backups = BackupsFolder();
  if (backups.empty()) return sets;
  for (const std::string& name : Children(backups)) {
    const std::string path = Join(backups, name);
    const DWORD attributes = LeftoverFs_Attributes(path.c_str());
    if (IsFolder(attributes) && !LeftoverFs_IsLink(attributes) && Exists(Join(path, kLeftoverManifestFile)))
      sets.push_back(path);
  }
  return sets;
}
