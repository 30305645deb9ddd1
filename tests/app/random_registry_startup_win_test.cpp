// The program starts whatever the registry holds. A scratch uninstall key is filled with thousands of
// random entries (key names of any bytes 1 to 255, values of random types and sizes up to 64 KB, text
// with and without its terminating zero, environment references, icon indexes, quotes and paths of
// every length) and random cache records; then the window comes up, a refresh and a long simple
// report work, and the registry is byte for byte what it was. The seed is fixed: a failure repeats.
//
// The generator records what it wrote to every entry whose key name is plain ASCII (a quarter of
// the names are), so the list can be held to it: an entry is certain to be listed when its
// "DisplayName" and "UninstallString" are REG_SZ texts holding an ASCII letter (whatever bytes are
// around it), and certain not to be when either is missing, empty or not a text type. Other names
// and texts pass through the code page and the expansion of references, and are only required not
// to break anything.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalogue/registry_win.h"
#include "catalogue/uninstall_list_win.h"
#include "reports/simple_report_win.h"
#include "resources/resource.h"
#include "app/main_window_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/registry_snapshot_win.h"

namespace {

constexpr int kEntries = 2500;
constexpr std::uint32_t kSeed = 20061114;

// Pieces that lead the catalogue into its parsers and platform calls, mixed with random bytes.
const char* const kPieces[] = {"%",
                               "%SystemRoot%",
                               "%PATH%",
                               "%%",
                               ",",
                               ",0",
                               ",-1",
                               ",2",
                               ",4294967295",
                               ",4294967296",
                               "\"",
                               "\\",
                               " ",
                               "  ",
                               ".exe",
                               ".log",
                               ".isu",
                               ".ini",
                               "C:\\",
                               "D:\\",
                               "msiexec",
                               "/X",
                               "\\\\server\\",
                               "rundll32.exe",
                               "notepad",
                               "\t",
                               "..\\",
                               "?*",
                               "Program Files"};

const char* const kValueNames[] = {"DisplayName", "UninstallString", "DisplayIcon",   "DisplayVersion",
                                   "Publisher",   "Contact",         "HelpTelephone", "Comments",
                                   "HelpLink",    "URLInfoAbout",    "Readme",        "InstallLocation"};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

  // Mostly short texts; now and then a few kilobytes, rarely up to 64 KB.
  std::size_t Size() {
    if (Chance(2)) return static_cast<std::size_t>(Below(65536 + 1));
    if (Chance(8)) return static_cast<std::size_t>(Below(4096 + 1));
    return static_cast<std::size_t>(Below(300));
  }

  std::string Text(std::size_t size) {
    std::string text;
    while (text.size() < size) {
      if (Chance(30))
        text += kPieces[Below(sizeof kPieces / sizeof kPieces[0])];
      else
        text.push_back(static_cast<char>(1 + Below(255)));
    }
    text.resize(size);
    return text;
  }

  // A key name: 1 to 255 bytes of 1 to 255, without the path separator; a quarter of them printable
  // ASCII.
  std::string KeyName() {
    std::string name(static_cast<std::size_t>(1 + Below(Chance(20) ? 255 : 40)), 'k');
    const bool ascii = Chance(25);
    for (char& c : name) {
      do c = static_cast<char>(ascii ? 0x20 + Below(0x5F) : 1 + Below(255));
      while (c == '\\');
    }
    return name;
  }

  DWORD Type() {
    static const DWORD kTypes[] = {REG_SZ,        REG_SZ,     REG_SZ,    REG_EXPAND_SZ,
                                   REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ,
                                   REG_NONE,      REG_QWORD,  0x12345};
    return kTypes[Below(sizeof kTypes / sizeof kTypes[0])];
  }

 private:
  std::mt19937 random_;
};

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Names of keys and values as the registry tells them apart (A-Z folded; for ASCII names only).
std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// What the generator wrote to the entries with ASCII key names: value type and data by folded value
// name, by folded key name. A name written twice (in another case) is one key, its values merged.
struct WrittenValue {
  DWORD type;
  std::string data;
};
using WrittenEntry = std::map<std::string, WrittenValue>;
using WrittenEntries = std::map<std::string, WrittenEntry>;

void SetRaw(HKEY key, const std::string& name, DWORD type, const std::string& data,
            WrittenEntry* written = nullptr) {
  if (RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                     static_cast<DWORD>(data.size())) == ERROR_SUCCESS &&
      written && IsAscii(name))
    (*written)[Folded(name)] = {type, data};
}

void FillEntry(Generator& g, HKEY entry, WrittenEntry* written) {
  for (const char* name : kValueNames) {
    // Name and command are there more often than not, so that most entries reach the list.
    const bool wanted = std::string(name) == "DisplayName" || std::string(name) == "UninstallString";
    if (!g.Chance(wanted ? 90 : 40)) continue;
    const DWORD type = wanted && g.Chance(80) ? (g.Chance(75) ? REG_SZ : REG_EXPAND_SZ) : g.Type();
    std::string data = g.Text(g.Size());
    if (g.Chance(70)) data.push_back('\0');
    SetRaw(entry, name, type, data, written);
  }
  if (g.Chance(10)) SetRaw(entry, g.Text(1 + g.Below(200)), g.Type(), g.Text(g.Size()), written);
}

// Whether the list must show a value as a text: 1 certainly, 0 certainly not, -1 either way.
int ListedAsText(const WrittenEntry& entry, const char* name) {
  const auto found = entry.find(Folded(name));
  if (found == entry.end()) return 0;
  const WrittenValue& value = found->second;
  if ((value.type != REG_SZ && value.type != REG_EXPAND_SZ) || value.data.empty()) return 0;
  if (value.type != REG_SZ) return -1;  // the expansion decides
  for (char c : value.data)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 1;
  return -1;  // without a letter: blanks only, or bytes the code page may turn into anything
}

struct Expected {
  std::set<std::string> listed, unlisted;  // folded key names
};

Expected ExpectedListing(const WrittenEntries& written) {
  Expected expected;
  for (const auto& [key, entry] : written) {
    const int name = ListedAsText(entry, "DisplayName"), command = ListedAsText(entry, "UninstallString");
    if (name == 1 && command == 1) expected.listed.insert(key);
    if (name == 0 || command == 0) expected.unlisted.insert(key);
  }
  return expected;
}

std::set<std::string> ListedKeys() {
  std::set<std::string> keys;
  for (int i = 0; i < nNumApps; ++i) keys.insert(Folded(UninstallList_GetSortedItem(i)->tcsKeyName));
  return keys;
}

// Every entry certain to be listed is, and none certain not to be.
void ExpectListing(const Expected& expected, const char* when) {
  const std::set<std::string> listed = ListedKeys();
  for (const std::string& key : expected.listed)
    EXPECT_EQ(1u, listed.count(key)) << when << ": not listed: " << key;
  for (const std::string& key : expected.unlisted)
    EXPECT_EQ(0u, listed.count(key)) << when << ": listed: " << key;
}

HKEY CreateKey(HKEY parent, const std::string& name) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

void FillRegistry(Generator& g, WrittenEntries* written) {
  HKEY uninstall = CreateKey(HKEY_LOCAL_MACHINE, kUninstallKeyPath);
  HKEY cache = CreateKey(HKEY_LOCAL_MACHINE, kArpCacheKeyPath);
  ASSERT_TRUE(uninstall && cache);
  // The case that crashed the start-up: a 64 KB expandable text holding a reference.
  if (HKEY entry = CreateKey(uninstall, "Huge Expandable")) {
    WrittenEntry* huge = &(*written)[Folded("Huge Expandable")];
    SetRaw(entry, "DisplayName", REG_EXPAND_SZ, "%SystemRoot%" + std::string(65536 - 13, 'x') + '\0', huge);
    SetRaw(entry, "UninstallString", REG_EXPAND_SZ, std::string(65536, '%'), huge);
    SetRaw(entry, "DisplayIcon", REG_EXPAND_SZ, "%SystemRoot%\\" + std::string(65000, 'i') + ",1", huge);
    RegCloseKey(entry);
  }
  for (int i = 0; i < kEntries; ++i) {
    const std::string name = g.KeyName();
    HKEY entry = CreateKey(uninstall, name);
    if (!entry) continue;  // a name the registry refuses (it folds case, so some collide)
    FillEntry(g, entry, IsAscii(name) ? &(*written)[Folded(name)] : nullptr);
    if (g.Chance(5)) {
      if (HKEY sub = CreateKey(entry, g.KeyName())) {
        FillEntry(g, sub, nullptr);
        RegCloseKey(sub);
      }
    }
    RegCloseKey(entry);
    if (g.Chance(30)) {
      if (HKEY record = CreateKey(cache, name)) {
        SetRaw(record, "SlowInfoCache", g.Chance(80) ? REG_BINARY : g.Type(), g.Text(g.Size()));
        RegCloseKey(record);
      }
    }
  }
  RegCloseKey(cache);
  RegCloseKey(uninstall);
}

RegistrySnapshot MachineKeys() {
  RegistrySnapshot both;
  both.exists = true;
  both.keys["uninstall"] = TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, kUninstallKeyPath);
  both.keys["cache"] = TakeRegistrySnapshot(HKEY_LOCAL_MACHINE, kArpCacheKeyPath);
  return both;
}

}  // namespace

TEST(RandomRegistryStartup, WindowComesUpRefreshAndLongReportWorkAndNothingChanges) {
  RegistrySandbox sandbox;
  TempDir files;
  Generator g(kSeed);
  WrittenEntries generated;
  FillRegistry(g, &generated);
  const RegistrySnapshot before = MachineKeys();
  ASSERT_GT(before.keys.at("uninstall").keys.size(), static_cast<std::size_t>(kEntries / 2));
  const Expected expected = ExpectedListing(generated);
  // Enough of both kinds that the comparison means something.
  ASSERT_GT(expected.listed.size(), 100u);
  ASSERT_GT(expected.unlisted.size(), 50u);

  GuiShell shell;
  ASSERT_TRUE(shell.Start());
  ASSERT_TRUE(IsWindow(hWndMain));
  ExpectListing(expected, "start-up");
  const int listed = nNumApps;
  EXPECT_EQ(listed, static_cast<int>(gui::RowTexts().size()));

  gui::SendCommand(CMD_REFRESH_LIST);
  ExpectListing(expected, "refresh");
  EXPECT_EQ(listed, nNumApps);
  EXPECT_EQ(listed, static_cast<int>(gui::RowTexts().size()));
  gui::SendCommand(CMD_LARGE_ICONS);
  gui::PumpMessages();

  bLongFormat = 1;
  const std::string report = files.File("report.txt");
  EXPECT_EQ(1, WriteSimpleReport(report.c_str()));
  bLongFormat = 0;
  WIN32_FILE_ATTRIBUTE_DATA written = {};
  ASSERT_TRUE(GetFileAttributesExA(report.c_str(), GetFileExInfoStandard, &written));
  EXPECT_GT(written.nFileSizeLow, static_cast<DWORD>(listed));

  shell.Stop();
  EXPECT_TRUE(before == MachineKeys()) << "the uninstall key or the cache changed";
}
