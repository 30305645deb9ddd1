// The program starts whatever the registry holds. A scratch uninstall key is filled with thousands of
// random entries (key names of any bytes 1 to 255, values of random types and sizes up to 64 KB, text
// with and without its terminating zero, environment references, icon indexes, quotes and paths of
// every length) and random cache records; then the window comes up, a refresh and a long simple
// report work, and the registry is byte for byte what it was. The seed is fixed: a failure repeats.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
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

  // A key name: 1 to 255 bytes of 1 to 255, without the path separator.
  std::string KeyName() {
    std::string name(static_cast<std::size_t>(1 + Below(Chance(20) ? 255 : 40)), 'k');
    for (char& c : name) {
      do c = static_cast<char>(1 + Below(255));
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

void SetRaw(HKEY key, const std::string& name, DWORD type, const std::string& data) {
  RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                 static_cast<DWORD>(data.size()));
}

void FillEntry(Generator& g, HKEY entry) {
  for (const char* name : kValueNames) {
    // Name and command are there more often than not, so that most entries reach the list.
    const bool wanted = std::string(name) == "DisplayName" || std::string(name) == "UninstallString";
    if (!g.Chance(wanted ? 90 : 40)) continue;
    const DWORD type = wanted && g.Chance(80) ? (g.Chance(75) ? REG_SZ : REG_EXPAND_SZ) : g.Type();
    std::string data = g.Text(g.Size());
    if (g.Chance(70)) data.push_back('\0');
    SetRaw(entry, name, type, data);
  }
  if (g.Chance(10)) SetRaw(entry, g.Text(1 + g.Below(200)), g.Type(), g.Text(g.Size()));
}

HKEY CreateKey(HKEY parent, const std::string& name) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

void FillRegistry(Generator& g) {
  HKEY uninstall = CreateKey(HKEY_LOCAL_MACHINE, kUninstallKeyPath);
  HKEY cache = CreateKey(HKEY_LOCAL_MACHINE, kArpCacheKeyPath);
  ASSERT_TRUE(uninstall && cache);
  // The case that crashed the start-up: a 64 KB expandable text holding a reference.
  if (HKEY entry = CreateKey(uninstall, "Huge Expandable")) {
    SetRaw(entry, "DisplayName", REG_EXPAND_SZ, "%SystemRoot%" + std::string(65536 - 13, 'x') + '\0');
    SetRaw(entry, "UninstallString", REG_EXPAND_SZ, std::string(65536, '%'));
    SetRaw(entry, "DisplayIcon", REG_EXPAND_SZ, "%SystemRoot%\\" + std::string(65000, 'i') + ",1");
    RegCloseKey(entry);
  }
  for (int i = 0; i < kEntries; ++i) {
    const std::string name = g.KeyName();
    HKEY entry = CreateKey(uninstall, name);
    if (!entry) continue;  // a name the registry refuses (it folds case, so some collide)
    FillEntry(g, entry);
    if (g.Chance(5)) {
      if (HKEY sub = CreateKey(entry, g.KeyName())) {
        FillEntry(g, sub);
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
  FillRegistry(g);
  const RegistrySnapshot before = MachineKeys();
  ASSERT_GT(before.keys.at("uninstall").keys.size(), static_cast<std::size_t>(kEntries / 2));

  GuiShell shell;
  ASSERT_TRUE(shell.Start());
  ASSERT_TRUE(IsWindow(hWndMain));
  EXPECT_GT(nNumApps, 0);
  const int listed = nNumApps;
  EXPECT_EQ(listed, static_cast<int>(gui::RowTexts().size()));

  gui::SendCommand(CMD_REFRESH_LIST);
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
