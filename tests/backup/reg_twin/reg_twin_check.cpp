// The registry side of the .reg twin round trip (reg_twin_test.sh), run inside its throwaway prefix
// only: it writes real keys there. Keys are made and read through the wide registry calls, so every
// value is compared byte for byte and type for type, apart from the program's own reading; backups are
// made by the program's own code, into "backups" beside this executable.
//
//   reg_twin_check make <where> <path>       the fixture entry: every value type, names in any script
//   reg_twin_check dump <where> <path> <file>   the tree, one line per key and value, in hex
//   reg_twin_check delete <where> <path>     the key and everything below it
//   reg_twin_check backup <where> <key>      Backup_Create of the uninstall entry <key>; prints the path
//   reg_twin_check set <key path> <value key path> <value name>
//                                            a leftover set of a key and a value of HKCU (names ASCII),
//                                            with its twin; prints the set's folder
// <where> is HKLM (the process's view), HKLM32, HKLM64 or HKCU. Exit code 0 when done.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/leftover_manifest.h"
#include "backup/leftover_set_win.h"
#include "backup/reg_file_win.h"
#include "catalogue/uninstall_source_win.h"

namespace {

struct Where {
  HKEY root;
  REGSAM view;
  int source;
};

bool ParseWhere(const std::string& name, Where* where) {
  if (name == "HKLM")
    *where = {HKEY_LOCAL_MACHINE, 0, kSourceMachine};
  else if (name == "HKLM32")
    *where = {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, kSourceMachine};
  else if (name == "HKLM64")
    *where = {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, kSourceMachine64};
  else if (name == "HKCU")
    *where = {HKEY_CURRENT_USER, 0, kSourceUser};
  else
    return false;
  return true;
}

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  return out;
}

std::string Bytes(const std::wstring& text, bool terminator = true) {
  std::string out(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  if (terminator) out.append(2, '\0');
  return out;
}

bool Set(HKEY key, const std::string& name, DWORD type, const std::string& data) {
  return RegSetValueExW(key, Wide(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

HKEY CreateKey(const Where& where, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(where.root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | where.view, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

// The entry the round trip goes through: every value type regedit knows and some it does not, in
// every form the plain lines and the hex lines must carry.
bool Make(const Where& where, const std::string& path) {
  HKEY key = CreateKey(where, Wide(path));
  if (!key) return false;
  std::string blob(65536, '\0');
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  const std::string zero(1, '\0');
  const std::wstring w0(1, L'\0');
  bool ok =
      Set(key, "DisplayName", REG_SZ, Bytes(Wide("Twin Test Ορθογράφος 日本語 😀"))) &&
      Set(key, "", REG_SZ, Bytes(L"the default value")) && Set(key, "Empty", REG_SZ, Bytes(L"")) &&
      Set(key, "Long", REG_SZ, Bytes(std::wstring(20000, L'x') + L"end")) &&
      Set(key, "Quotes", REG_SZ, Bytes(L"He said \"C:\\Program Files\\\" \\\\ done\\")) &&
      Set(key, "Lines", REG_SZ, Bytes(L"first\r\nsecond\nthird")) &&
      Set(key, "InnerZero", REG_SZ, Bytes(std::wstring(L"a") + w0 + L"b")) &&
      Set(key, "NoTerminator", REG_SZ, Bytes(L"abc", false)) && Set(key, "Tab", REG_SZ, Bytes(L"a\tb")) &&
      Set(key, "Όνομα", REG_SZ, Bytes(Wide("ελληνικά"))) && Set(key, "名前", REG_SZ, Bytes(Wide("日本語"))) &&
      Set(key, "😀 smile", REG_SZ, Bytes(Wide("😀"))) &&
      Set(key, "Name \"with\" \\ back", REG_SZ, Bytes(L"x")) &&
      Set(key, "Path", REG_EXPAND_SZ, Bytes(L"%ProgramFiles%\\Twin")) &&
      Set(key, "List", REG_MULTI_SZ, Bytes(Wide("α") + w0 + Wide("β") + w0 + Wide("日本") + w0)) &&
      Set(key, "Number", REG_DWORD, std::string("\xef\xbe\xad\xde", 4)) &&
      Set(key, "ShortDword", REG_DWORD, std::string("\x01\x02\x03", 3)) &&
      Set(key, "Big", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x88", 8)) &&
      Set(key, "BigEndian", REG_DWORD_BIG_ENDIAN, std::string("\x00\x00\x01\x02", 4)) &&
      Set(key, "None", REG_NONE, "") && Set(key, "NoneData", REG_NONE, std::string("\x00\xff", 2)) &&
      Set(key, "Blob", REG_BINARY, blob) && Set(key, "EmptyBlob", REG_BINARY, "") &&
      Set(key, "Custom", 0x20, std::string("\x00\x01\x02\x03\xfe", 5)) && Set(key, "CustomEmpty 😀", 0x20, "");
  RegCloseKey(key);
  // A subkey tree with names in several scripts, an empty key and names regedit's brackets must hold.
  const char* const subkeys[] = {"Ελληνικά", "Ελληνικά\\日本語", "Ελληνικά\\日本語\\😀 Emoji", "Empty Key",
                                 "Key \"quoted\" [brackets]"};
  for (const char* sub : subkeys) {
    HKEY child = CreateKey(where, Wide(path + "\\" + sub));
    if (!child) return false;
    if (std::string(sub) != "Empty Key")
      ok = ok && Set(child, "Level", REG_SZ, Bytes(Wide(sub))) &&
           Set(child, "", REG_DWORD, std::string(4, '\x07'));
    RegCloseKey(child);
  }
  return ok;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out.empty() ? "-" : out;
}

// One line per key ("K <path>") and value ("V <name> <type> <data>"), names and data in hex, keys and
// values in the order of their UTF-16 names: two dumps are equal when the trees are.
bool Dump(HKEY parent, REGSAM view, const std::wstring& path, const std::wstring& relative,
          std::string* out) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  *out += "K " + Hex(Bytes(relative, false)) + "\n";
  std::vector<std::string> values;
  std::vector<wchar_t> name(32768);
  std::vector<BYTE> data(1 << 20);
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size()), dataLength = static_cast<DWORD>(data.size()),
          type = 0;
    const LONG status =
        RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return false;
    values.push_back("V " + Hex(Bytes(std::wstring(name.data(), nameLength), false)) + " " +
                     std::to_string(type) + " " +
                     Hex(std::string(reinterpret_cast<const char*>(data.data()), dataLength)) + "\n");
  }
  std::sort(values.begin(), values.end());
  for (const std::string& value : values) *out += value;
  std::vector<std::wstring> subkeys;
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    const LONG status = RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return false;
    subkeys.emplace_back(name.data(), nameLength);
  }
  std::sort(subkeys.begin(), subkeys.end());
  bool ok = true;
  for (const std::wstring& sub : subkeys) ok = ok && Dump(key, view, sub, relative + L"\\" + sub, out);
  RegCloseKey(key);
  return ok;
}

bool Delete(HKEY parent, REGSAM view, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return false;
  std::vector<wchar_t> name(256);
  for (;;) {
    DWORD length = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(key, 0, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    if (!Delete(key, view, std::wstring(name.data(), length))) {
      RegCloseKey(key);
      return false;
    }
  }
  RegCloseKey(key);
  using DeleteFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
  const auto deleteKeyEx = reinterpret_cast<DeleteFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegDeleteKeyExW")));
  return (deleteKeyEx ? deleteKeyEx(parent, path.c_str(), view, 0) : RegDeleteKeyW(parent, path.c_str())) ==
         ERROR_SUCCESS;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* file = _wfopen(Wide(path).c_str(), L"wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  FILE* file = _wfopen(Wide(path).c_str(), L"rb");
  if (!file) return bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

int MakeSet(const std::string& keyPath, const std::string& valueKeyPath, const std::string& valueName) {
  LeftoverItem key, value;
  key.kind = LeftoverKind::kKey;
  key.root = kSourceUser;
  key.path = keyPath;
  value.kind = LeftoverKind::kValue;
  value.root = kSourceUser;
  value.path = valueKeyPath;
  value.valueName = valueName;
  std::string folder, report;
  if (!LeftoverSet_Create("Twin Set", {key, value}, &folder, &report)) {
    std::fprintf(stderr, "%s\n", report.c_str());
    return 1;
  }
  LeftoverManifest manifest;
  if (!LeftoverManifest_Decode(ReadFileBytes(folder + "\\" + kLeftoverManifestFile), &manifest) ||
      !LeftoverSet_WriteRegTwin(folder, manifest))
    return 1;
  std::printf("%s\n", folder.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  Where where = {};
  if (args.size() == 4 && args[0] == "set") return MakeSet(args[1], args[2], args[3]);
  if (args.size() < 3 || !ParseWhere(args[1], &where)) {
    std::fprintf(stderr, "usage: reg_twin_check make|dump|delete|backup <where> <path> [<file>]\n");
    return 2;
  }
  if (args[0] == "make" && args.size() == 3) return Make(where, args[2]) ? 0 : 1;
  if (args[0] == "delete" && args.size() == 3) return Delete(where.root, where.view, Wide(args[2])) ? 0 : 1;
  if (args[0] == "dump" && args.size() == 4) {
    std::string dump;
    return Dump(where.root, where.view, Wide(args[2]), L"", &dump) && WriteFileBytes(args[3], dump) ? 0 : 1;
  }
  if (args[0] == "backup" && args.size() == 3) {
    std::string key = args[2], name = "Twin Test";
    if (!Backup_Create(&key[0], &name[0], where.source)) return 1;
    // Backups are numbered upwards from an empty folder: the highest name is the one just made.
    char pattern[1024];
    char bak[] = "*.bak";
    Backup_GetFilePath(pattern, sizeof pattern, bak);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    std::string newest;
    if (find != INVALID_HANDLE_VALUE) {
      do {
        newest = std::max(newest, std::string(found.cFileName));
      } while (FindNextFileA(find, &found));
      FindClose(find);
    }
    char path[1024];
    Backup_GetFilePath(path, sizeof path, &newest[0]);
    std::printf("%s\n", path);
    return 0;
  }
  std::fprintf(stderr, "unknown command\n");
  return 2;
}
