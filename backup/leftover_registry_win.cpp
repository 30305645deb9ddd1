/*
 * Reads, deletes, writes back and checks single registry items named by manifest lines, and saves
 * or loads their copies in a set's backup files. Each entry point splits the item's key path into
 * wide steps with WideSteps. It then walks them with OpenSteps into a KeyChain of open keys,
 * refusing any step that is a registry link, so the chain's last handle is the item's parent or,
 * for a value, its holding key. Read fills a HeldKey tree and its UTF-8 BackupKey form, and
 * SaveFile stores that form. LoadFile checks a stored file against its manifest line and turns it
 * back into a HeldKey marked whole, ready for Write, which makes missing keys above the item and,
 * on failure, removes what it wrote and the keys it made.
 */
#include "backup/leftover_registry_win.h"

#include "backup/backup_file_win.h"
#include "backup/leftover_fs_win.h"
#include "backup/leftover_set_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"

namespace {

// The last step of a key path, the name a saved record carries: "Software\A\B" gives "B", and a
// path with no backslash comes back whole.
std::string LastName(const std::string& keyPath) {
  const std::size_t slash = keyPath.rfind('\\');
  return slash == std::string::npos ? keyPath : keyPath.substr(slash + 1);
}

// Converts from the process code page and splits at each backslash: "Software\A\B" gives
// {"Software", "A", "B"}, and an empty path gives one empty step. When conversion fails, *ok is
// false and no step comes back, which callers check before using steps.size() - 1.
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

// Joins the first count steps under the root's label. Callers pass one past the refusing step, so
// the link itself ends the text.
std::string RegistryText(int root, const std::vector<std::wstring>& steps, std::size_t count) {
  std::wstring path;
  for (std::size_t i = 0; i < count; ++i) path += (i ? L"\\" : L"") + steps[i];
  // For a message: a name the code page cannot spell shows with stand-ins rather than not at all.
  return std::string(UninstallSource_Label(root)) + "\\" + Text_Narrow(path);
}

// What OpenSteps returns for a registry link on the way.
constexpr LONG kLinkOnTheWay = ERROR_CANT_RESOLVE_FILENAME;

// The open keys from the root down to one key, closed together.
struct KeyChain {
  // One open handle per step opened so far, from the root's child down; names keeps each step's
  // name so a made key can be deleted by name from its parent.
  std::vector<RegKey> keys;
  std::vector<std::wstring> names;
  // Made keys are always the trailing ones: below a key just made no subkey exists, so each later
  // step is made too.
  std::size_t created = 0;  // how many of the last keys this chain made
  HKEY last(HKEY root) const { return keys.empty() ? root : static_cast<HKEY>(keys.back()); }
};

// Opens the steps below root up to `count` (going on from where the chain stands), refusing a
// registry link on the way; the last with `lastAccess` as well. With `create`, missing keys are made
// (counted in chain->created). ERROR_SUCCESS, or the failure with *why saying what refused.
LONG OpenSteps(int root, const std::vector<std::wstring>& steps, std::size_t count, bool create,
               REGSAM lastAccess, KeyChain* chain, std::string* why) {
  // A root label with no key behind it is reported like a missing key.
  const RegRoot place = UninstallSource_RegRoot(root);
  if (!place.key) {
    *why = "it is gone";
    return ERROR_FILE_NOT_FOUND;
  }
  const HKEY rootKey = place.key;
  const REGSAM view = place.view;
  // Starts at the chain's current depth, so a second call with a larger count opens only the
  // further steps, as Read does to reach a value's key.
  for (std::size_t i = chain->keys.size(); i < count; ++i) {
    const HKEY parent = chain->last(rootKey);
    // The link test comes before each open, since a plain open would follow a link to its target.
    if (REG_IsLink(parent, steps[i].c_str(), view)) {
      *why = RegistryText(root, steps, i + 1) + " is a registry link";
      return kLinkOnTheWay;
    }
    // KEY_CREATE_SUB_KEY is asked on every step when keys may be made; lastAccess only on the
    // final step, such as KEY_SET_VALUE for the key Delete removes a value from.
    const REGSAM access =
        KEY_READ | (create ? KEY_CREATE_SUB_KEY : 0) | (i + 1 == count ? lastAccess : 0) | view;
    RegKey key;
    LONG status = registryApi.openKey(parent, steps[i].c_str(), 0, access, key.receive());
    // Only a missing key is made; any other failure, such as a refused access, ends the walk.
    if (status == ERROR_FILE_NOT_FOUND && create) {
      status = registryApi.createKey(parent, steps[i].c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                     nullptr, key.receive(), nullptr);
      if (status == ERROR_SUCCESS) ++chain->created;
    }
    if (status != ERROR_SUCCESS) {
      *why = status == ERROR_FILE_NOT_FOUND ? "it is gone" : "it could not be opened";
      return status;
    }
    // A failed step is never pushed, so the chain still lists the keys made before it for
    // DropCreated.
    chain->keys.push_back(std::move(key));
    chain->names.push_back(steps[i]);
  }
  return ERROR_SUCCESS;
}

// Removes the keys a chain made, deepest first; they hold nothing else.
void DropCreated(int root, KeyChain* chain) {
  const RegRoot place = UninstallSource_RegRoot(root);
  for (; chain->created > 0; --chain->created) {
    // Popped first so that last() returns the parent the key is deleted from; when the loop ends,
    // the chain holds only keys that were there before.
    chain->keys.pop_back();
    HeldKey empty;
    empty.name = chain->names.back();
    chain->names.pop_back();
    RegHold_Delete(chain->last(place.key), &empty, place.view);
  }
}

bool QueryValue(HKEY key, const std::wstring& name, DWORD* type, std::vector<BYTE>* data) {
  // The size is asked, then the data read; ERROR_MORE_DATA means the value grew between the two
  // calls, so both are tried again, up to eight times before giving up.
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
    // At least one byte, so the buffer is never null for a value with no data; read then comes
    // back 0 and the resize empties it.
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

// Copies depth first, names as UTF-8 and data bytes unchanged; the first name that cannot be kept
// stops it, leaving *key partly filled.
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
  // UTF-8 for raw files; otherwise the file's code page is turned into the process's, then into
  // wide.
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
    // Only older files hold text types as 8-bit text; once wide, the value gets UTF-16 bytes as
    // the wide calls write them. Other data is copied byte for byte.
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

// Empty when the text cannot be converted.
std::string ToUtf8Text(const std::string& text) {
  std::string utf8;
  return Text_Convert(text, CP_ACP, CP_UTF8, &utf8) ? utf8 : std::string();
}

// Root label, backslash, key path, as SaveFile's infotag names it; an unknown root leaves the
// label empty.
std::string KeyText(const LeftoverManifestEntry& entry) {
  const char* root = UninstallSource_Label(entry.root);
  return std::string(root ? root : "") + "\\" + entry.path;
}

// The first tag of that name; its text ends at the first NUL, since SaveFile ends every tag with
// one.
std::string InfotagText(const BackupContents& contents, const char* name, bool* found) {
  *found = false;
  for (const BackupInfotag& tag : contents.infotags) {
    if (tag.name != name) continue;
    *found = true;
    return tag.data.substr(0, tag.data.find('\0'));
  }
  return std::string();
}

}  // namespace

// Opens the item's parent without making anything, then reads the key's whole tree or the one
// value. A value becomes a tree named after its key holding that value alone, the shape Delete and
// LoadFile expect.
bool LeftoverReg_Read(const LeftoverManifestEntry& entry, HeldKey* tree, BackupKey* saved, std::string* why) {
  bool ok = false;
  const std::vector<std::wstring> steps = WideSteps(entry.path, &ok);
  if (!ok) {
    *why = "its name could not be read";
    return false;
  }
  KeyChain chain;
  if (OpenSteps(entry.root, steps, steps.size() - 1, false, 0, &chain, why) != ERROR_SUCCESS) return false;
  const RegRoot root = UninstallSource_RegRoot(entry.root);
  const HKEY parent = chain.last(root.key);
  const REGSAM view = root.view;
  if (entry.kind == LeftoverKind::kKey) {
    const LONG status = RegHold_Read(parent, steps.back(), view, tree);
    if (status != ERROR_SUCCESS) {
      *why = status == ERROR_FILE_NOT_FOUND ? "it is gone" : "it could not be read";
      return false;
    }
  } else {
    std::wstring valueName;
    // For a value the chain goes one step further, so its own key is link-tested too.
    if (OpenSteps(entry.root, steps, steps.size(), false, 0, &chain, why) != ERROR_SUCCESS) return false;
    HeldValue value;
    if (!Text_ToWide(entry.valueName, CP_ACP, &valueName) ||
        !QueryValue(chain.keys.back(), valueName, &value.type, &value.data)) {
      *why = "it could not be read";
      return false;
    }
    value.name = valueName;
    *tree = HeldKey();
    tree->name = steps.back();
    tree->values.push_back(std::move(value));
  }
  // Made before anything is saved or deleted, so a name UTF-8 cannot carry refuses the item early.
  if (!ToStored(*tree, saved)) {
    *why = "it could not be read";
    return false;
  }
  return true;
}

// *tree must be what Read filled: a key is checked and deleted part by part, a value is values[0],
// and what went is marked in the tree. *allBack is only ever set false here.
bool LeftoverReg_Delete(const LeftoverManifestEntry& entry, HeldKey* tree, bool* allBack, std::string* why) {
  bool ok = false;
  const std::vector<std::wstring> steps = WideSteps(entry.path, &ok);
  KeyChain chain;
  if (!ok || OpenSteps(entry.root, steps, steps.size() - 1, false, 0, &chain, why) != ERROR_SUCCESS)
    return false;
  const RegRoot root = UninstallSource_RegRoot(entry.root);
  const HKEY parent = chain.last(root.key);
  const REGSAM view = root.view;
  *why = "it could not be deleted";
  if (entry.kind == LeftoverKind::kKey) {
    // A tree holding anything that cannot be deleted is refused before any part goes.
    if (!RegHold_FindUndeletable(parent, *tree, view).empty()) return false;
    if (RegHold_Delete(parent, tree, view)) return true;
    // A non-empty result names what could not be put back, so the registry now lacks part of the
    // item.
    if (!RegHold_Restore(parent, *tree, view).empty()) *allBack = false;
    return false;
  }
  if (OpenSteps(entry.root, steps, steps.size(), false, KEY_SET_VALUE, &chain, why) != ERROR_SUCCESS)
    return false;
  *why = "it could not be deleted";
  // The flag records whether the value went, the mark PutBack relies on.
  tree->values[0].deleted =
      registryApi.deleteValue(chain.keys.back(), tree->values[0].name.c_str()) == ERROR_SUCCESS;
  return tree->values[0].deleted;
}

// Example: for "Software\A\B" with only Software there, A is made (created 1) and B written under
// it; if that fails, B goes whole because it was not there, then A is dropped.
bool LeftoverReg_Write(const LeftoverManifestEntry& entry, const HeldKey& tree, std::string* why) {
  bool ok = false;
  const std::vector<std::wstring> steps = WideSteps(entry.path, &ok);
  if (!ok) return false;
  KeyChain chain;
  if (OpenSteps(entry.root, steps, steps.size() - 1, true, 0, &chain, why) != ERROR_SUCCESS) {
    DropCreated(entry.root, &chain);
    return false;
  }
  const RegRoot root = UninstallSource_RegRoot(entry.root);
  const HKEY parent = chain.last(root.key);
  const REGSAM view = root.view;
  // The walk above tests only the keys above; the item's own key is tested here, since the hold
  // writes into it.
  if (REG_IsLink(parent, steps.back().c_str(), view)) {
    *why = RegistryText(entry.root, steps, steps.size()) + " is a registry link";
    DropCreated(entry.root, &chain);
    return false;
  }
  // Only the answer is kept: whether the key stood there decides what a failed write may take
  // away.
  RegKey existing;
  const bool keyExisted = registryApi.openKey(parent, steps.back().c_str(), 0, KEY_READ | view,
                                              existing.receive()) == ERROR_SUCCESS;
  existing.reset();
  // On success the keys made above stay, since they now hold the item.
  if (RegHold_Restore(parent, tree, view).empty()) return true;
  *why = "it could not be written";
  // What stood there before is not ours to take: a key made here goes whole, a value written into a
  // key that was there goes alone.
  HeldKey written = tree;
  if (!keyExisted) {
    RegHold_Delete(parent, &written, view);
  } else if (entry.kind == LeftoverKind::kValue) {
    RegKey key;
    if (registryApi.openKey(parent, steps.back().c_str(), 0, KEY_READ | KEY_WRITE | view, key.receive()) ==
        ERROR_SUCCESS)
      registryApi.deleteValue(key, tree.values[0].name.c_str());
  }
  DropCreated(entry.root, &chain);
  return false;
}

std::string LeftoverReg_LinkOnTheWay(const LeftoverManifestEntry& entry) {
  bool ok = false;
  const std::vector<std::wstring> steps = WideSteps(entry.path, &ok);
  if (!ok) return std::string();
  // For a key, only the keys above it are tested; for a value, its own key as well.
  const std::size_t count = entry.kind == LeftoverKind::kValue ? steps.size() : steps.size() - 1;
  KeyChain chain;
  std::string why;
  // A missing key ends the way: what is made below it is made here, with no link in it.
  return OpenSteps(entry.root, steps, count, false, 0, &chain, &why) == kLinkOnTheWay ? why : std::string();
}

bool LeftoverReg_Exists(const LeftoverManifestEntry& entry) {
  bool ok = false;
  const std::vector<std::wstring> steps = WideSteps(entry.path, &ok);
  if (!ok) return false;
  const RegRoot root = UninstallSource_RegRoot(entry.root);
  if (!root.key) return false;
  std::wstring path;
  for (std::size_t i = 0; i < steps.size(); ++i) path += (i ? L"\\" : L"") + steps[i];
  RegKey key;
  // REG_OPTION_OPEN_LINK opens a link at the last step as itself rather than its target, so it
  // counts as there.
  if (registryApi.openKey(root.key, path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ | root.view,
                          key.receive()) != ERROR_SUCCESS)
    return false;
  std::wstring valueName;
  if (entry.kind == LeftoverKind::kKey) return true;
  // A query with no buffers only tells whether the value exists.
  return Text_ToWide(entry.valueName, CP_ACP, &valueName) &&
         RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Stores the tree with four infotags: program name and target key converted to UTF-8, the UTF-8
// encoding mark, and the raw marker LoadFile looks for, each ending in a NUL.
bool LeftoverReg_SaveFile(const std::string& path, const std::string& programName,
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
  return BackupFormat_Encode(contents, &bytes) == BackupError::None && LeftoverFs_WriteWhole(path, bytes);
}

bool LeftoverReg_LoadFile(const std::string& path, const LeftoverManifestEntry& entry, HeldKey* tree,
                          std::string* why) {
  std::string bytes;
  BackupContents contents;
  *why = "its saved copy is damaged";
  if (!LeftoverFs_ReadWhole(path, &bytes) ||
      BackupFormat_Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &contents) !=
          BackupError::None)
    return false;
  bool rawFound = false, keyFound = false;
  // Raw only with the tag present and reading exactly "raw".
  const bool raw = InfotagText(contents, kLeftoverRawDataInfotag, &rawFound) == "raw" && rawFound;
  const std::string key = InfotagText(contents, kLeftoverKeyInfotag, &keyFound);
  // Files of this version name everything in UTF-8; older ones in the bytes the manifest holds.
  const auto expected = [raw](const std::string& text) { return raw ? ToUtf8Text(text) : text; };
  const BackupKey& root = contents.root;
  const bool sameKey =
      keyFound && key == expected(KeyText(entry)) && root.name == expected(LastName(entry.path));
  // A key item may hold anything; any other line's copy must be one value with no subkeys, named
  // as in the manifest.
  const bool sameValue =
      entry.kind == LeftoverKind::kKey ||
      (root.subkeys.empty() && root.values.size() == 1 && root.values[0].name == expected(entry.valueName));
  if (!sameKey || !sameValue) {
    *why = "its saved copy names another place than its manifest";
    return false;
  }
  HeldKey read;
  // A conversion failure keeps the message that the copy is damaged, and *tree changes only when
  // the whole file converts.
  if (!FromStored(root, raw, BackupFormat_TextOf(contents), &read)) return false;
  *tree = std::move(read);
  return true;
}
