// Leftovers on a small scratch machine: the scan over real folders, shortcuts and registry keys, and
// the leftover set's round trip (remove, restore, compare bytes, attributes, times and registry), its
// rollback when a removal fails part-way, and links that must never be followed.
#include <windows.h>

#include <gtest/gtest.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/leftover_fs_win.h"
#include "backup/leftover_manifest.h"
#include "backup/leftover_set_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/uninstall_list_win.h"
#include "catalogue/uninstall_source_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/machine_views_win.h"
#include "tests/support/registry_snapshot_win.h"
#include "tests/support/shell_link_win.h"
#include "workflows/leftover_scan_win.h"
#include "backup/trace_store_win.h"
#include "workflows/trace_evidence_win.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Aurora\\Aurora Sketchpad";

struct FileState {
  bool exists = false;
  std::string bytes;
  DWORD attributes = 0;
  ULONGLONG lastWrite = 0;
  bool operator==(const FileState& o) const {
    return exists == o.exists && bytes == o.bytes && attributes == o.attributes && lastWrite == o.lastWrite;
  }
};

// Every file and folder below root with bytes, attributes and last-write time.
void Snapshot(const std::string& root, const std::string& relative, std::map<std::string, FileState>* out) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((root + relative + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = relative + "\\" + name;
    FileState& state = (*out)[path];
    state.exists = true;
    state.attributes = found.dwFileAttributes;
    // A folder's time changes whenever its contents do; what is compared is the files' own.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      state.lastWrite = (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                        found.ftLastWriteTime.dwLowDateTime;
      HANDLE file = CreateFileA((root + path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
      char buffer[4096];
      DWORD read = 0;
      while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &read, nullptr) &&
             read > 0)
        state.bytes.append(buffer, read);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    } else {
      Snapshot(root, path, out);
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

void SetLastWrite(const std::string& path, ULONGLONG time) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
  FILETIME ft = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  SetFileTime(file, nullptr, nullptr, &ft);
  CloseHandle(file);
}

// Aurora Sketchpad, uninstalled, left its folder (with a read-only settings file), a Start menu
// folder, a desktop shortcut, a settings key and a Run value; Aurora Paint, still installed, shares
// the vendor folder and has its own shortcut and Run value. Places are all inside the scratch folder.
class LeftoversTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir root;
  TempDir backups;
  std::string sketchpad, paint, menu, desktop;

  void SetUp() override {
    const std::string r = root.path();
    sketchpad = r + "\\Program Files\\Aurora\\Sketchpad";
    paint = r + "\\Program Files\\Aurora\\Paint";
    menu = r + "\\Start Menu\\Programs";
    desktop = r + "\\Desktop";
    root.Touch("Program Files\\Aurora\\Sketchpad\\sketch.exe", "MZ sketch");
    root.Touch("Program Files\\Aurora\\Sketchpad\\data\\brushes.dat", std::string("\0\1\2 brushes", 11));
    const std::string settings =
        root.Touch("Program Files\\Aurora\\Sketchpad\\settings.ini", "[view]\r\nzoom=3\r\n");
    SetLastWrite(settings, 0x01D0000012345678ull);
    SetFileAttributesA(settings.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    root.Touch("Program Files\\Aurora\\Paint\\paint.exe", "MZ paint");
    CreateDirectoryA(desktop.c_str(), nullptr);
    root.Touch("Start Menu\\Programs\\Aurora Paint\\readme.txt");
    CreateDirectoryA((menu + "\\Aurora Sketchpad").c_str(), nullptr);
    ASSERT_TRUE(WriteShortcut(menu + "\\Aurora Sketchpad\\Sketchpad.lnk", sketchpad + "\\sketch.exe"));
    ASSERT_TRUE(WriteShortcut(menu + "\\Aurora Paint\\Paint.lnk", paint + "\\paint.exe"));
    ASSERT_TRUE(WriteShortcut(desktop + "\\Sketchpad.lnk", sketchpad + "\\sketch.exe"));
    ASSERT_TRUE(WriteShortcut(desktop + "\\Paint.lnk", paint + "\\paint.exe"));
    root.Touch("AppData\\Aurora Sketchpad\\saves\\picture.sav", "mine");

    sandbox.AddEntry({"AuroraPaint",
                      {{"DisplayName", "Aurora Paint"},
                       {"Publisher", "Aurora"},
                       {"InstallLocation", paint},
                       {"UninstallString", "\"" + paint + "\\unins.exe\""}}});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kSettingsKey,
                                {"Zoom", std::string("\3\0\0\0", 4), REG_DWORD});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, std::string(kSettingsKey) + "\\Recent",
                                {"1", "C:\\a.png"});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kLeftoverRunKey,
                                {"Sketch", "\"" + sketchpad + "\\sketch.exe\" /tray"});
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kLeftoverRunKey, {"Paint", paint + "\\paint.exe"});
    UninstallList_RefreshItems();

    LeftoverPlaces places;
    places.windows = {r + "\\Windows"};
    places.guarded = {r + "\\Program Files", r + "\\AppData", desktop, r + "\\Start Menu"};
    places.userFiles = {desktop};
    places.own = {r + "\\Tools", backups.path()};
    places.dataRoots = {r + "\\AppData"};
    places.startMenus = {r + "\\Start Menu", menu};
    places.desktops = {desktop};
    LeftoverScan_SetPlacesForTests(&places);
    Backup_SetDirectoryForTests(backups.path().c_str());
  }
  void TearDown() override {
    LeftoverScan_SetPlacesForTests(nullptr);
    LeftoverScan_SetAliasesForTests({});
    LeftoverScan_SetUnreadableForTests({});
    LeftoverFs_MarkReparsePointsForTests({});
    LeftoverFs_SetCrossVolumeForTests(false);
    Backup_SetDirectoryForTests(nullptr);
    UninstallList_Clear();
    // Read-only files would stay behind in the scratch folder.
    for (const std::string& place : {root.path(), backups.path()}) {
      std::map<std::string, FileState> files;
      Snapshot(place, "", &files);
      for (const auto& file : files) SetFileAttributesA((place + file.first).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }

  LeftoverProgram Sketchpad() const {
    LeftoverProgram program;
    program.keyName = "AuroraSketchpad";
    program.displayName = "Aurora Sketchpad";
    program.publisher = "Aurora";
    program.installLocation = sketchpad;
    program.uninstallString = "\"" + sketchpad + "\\unins.exe\"";
    return program;
  }

  std::vector<LeftoverItem> Find() const {
    std::vector<LeftoverItem> items;
    EXPECT_TRUE(LeftoverScan_Find(Sketchpad(), &items));
    return items;
  }

  std::vector<std::string> Lines(const std::vector<LeftoverItem>& items) const {
    std::vector<std::string> lines;
    for (const LeftoverItem& item : items) {
      std::string line = Leftover_Line(item);
      for (std::size_t at; (at = line.find(root.path())) != std::string::npos;)
        line.replace(at, root.path().size(), "~");
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  std::map<std::string, FileState> Files() const {
    std::map<std::string, FileState> files;
    Snapshot(root.path(), "", &files);
    return files;
  }
  static RegistrySnapshot Registry() { return TakeRegistrySnapshot(HKEY_CURRENT_USER, "Software"); }
};

TEST_F(LeftoversTest, ScanFindsWhatTheEvidenceTiesToTheProgramAndNothingOfItsNeighbour) {
  const std::vector<std::string> expected = {
      "-\tfolder\t~\\AppData\\Aurora Sketchpad\tmay hold your own files (settings, saves)",
      "x\tfolder\t~\\Program Files\\Aurora\\Sketchpad\tinstall location of Aurora Sketchpad",
      "x\tfolder\t~\\Start Menu\\Programs\\Aurora Sketchpad\tStart menu folder holding only shortcuts of "
      "Aurora "
      "Sketchpad",
      "x\tkey\tHKCU\\Software\\Aurora\\Aurora Sketchpad\tsettings key of Aurora Sketchpad",
      "x\tshortcut\t~\\Desktop\\Sketchpad.lnk\tshortcut to ~\\Program Files\\Aurora\\Sketchpad\\sketch.exe",
      "x\tvalue\tHKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run [Sketch]\tstarted with Windows: "
      "~\\Program Files\\Aurora\\Sketchpad\\sketch.exe",
  };
  EXPECT_EQ(expected, Lines(Find()));
}

TEST_F(LeftoversTest, CancellingTheSearchFindsNothing) {
  std::vector<std::string> places;
  std::vector<LeftoverItem> items = {LeftoverItem()};
  EXPECT_FALSE(LeftoverScan_Find(Sketchpad(), &items, [&](const std::string& place) {
    places.push_back(place);
    return places.size() < 2;
  }));
  EXPECT_EQ(1u, items.size()) << "a cancelled search leaves the list as it was";
  ASSERT_EQ(2u, places.size());
  EXPECT_EQ(root.path() + "\\Start Menu", places[1]) << "the Start menu is searched, never the whole disk";
}

// A junction in the Start menu leads to a folder holding only a shortcut of the program: entered, it
// would be offered as the program's Start menu folder. The search lists it and never enters it, so
// what it finds is what it finds without it. The junction is a folder marked as a reparse point
// (LeftoverFs_MarkReparsePointsForTests, which the search's listing reports), standing in for the
// reparse point Wine 8 cannot make; what the folder holds stands for what lies behind the junction.
TEST_F(LeftoversTest, LinksAreNeverEntered) {
  const std::vector<std::string> withoutLink = Lines(Find());
  const std::string linked = menu + "\\Linked";
  CreateDirectoryA(linked.c_str(), nullptr);
  ASSERT_TRUE(WriteShortcut(linked + "\\Sketchpad.lnk", sketchpad + "\\sketch.exe"));
  const std::vector<std::string> asFolder = Lines(Find());
  ASSERT_NE(withoutLink, asFolder) << "as a plain folder it is found";
  LeftoverFs_MarkReparsePointsForTests({linked});
  EXPECT_EQ(withoutLink, Lines(Find()));
}

// The same folder through the drive letter Z:, which Wine maps to the root of the Unix file system
// (a symbolic link in the prefix's dosdevices): a second drive letter with the same volume serial and
// file indexes.
std::string SecondDriveSpelling(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return std::string();
  wchar_t wide[MAX_PATH * 2];
  if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2)) return std::string();
  char* unix = unixName(wide);
  if (!unix) return std::string();
  std::vector<std::string> steps;
  std::string step;
  for (const char* c = unix;; ++c) {
    if (*c && *c != '/') {
      step += *c;
      continue;
    }
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (step == "c:" && !steps.empty() && steps.back() == "dosdevices") {
      steps.back() = "drive_c";  // dosdevices/c: leads to drive_c
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    step.clear();
    if (!*c) break;
  }
  HeapFree(GetProcessHeap(), 0, unix);
  std::string spelled = "Z:";
  for (const std::string& s : steps) spelled += "\\" + s;
  return spelled;
}

std::string ShortSpelling(const std::string& path) {
  wchar_t wide[MAX_PATH * 2], shortName[MAX_PATH * 2];
  char narrow[MAX_PATH * 4] = "";
  if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2) ||
      !GetShortPathNameW(wide, shortName, MAX_PATH * 2) ||
      !WideCharToMultiByte(CP_ACP, 0, shortName, -1, narrow, sizeof narrow, nullptr, nullptr))
    return std::string();
  return narrow;
}

// Another program, Sibling, lives in a vendor folder; a program whose location names that vendor folder
// by another spelling must not be offered it, whatever the spelling.
TEST_F(LeftoversTest, AnotherProgramsFolderIsGuardedWhateverTheSpelling) {
  const std::string r = root.path();
  const std::string vendor = r + "\\Program Files\\ShortVendor";
  root.Touch("Program Files\\ShortVendor\\Sibling\\sibling.exe", "MZ");
  root.Touch("Users\\bob\\ntuser.dat", "mine");
  const std::string drive = r.substr(0, 2);  // "C:"
  const struct {
    const char* what;
    std::string location;
    std::string siblingLocation;
    std::vector<std::pair<std::string, std::string>> aliases;
    std::size_t offeredAlone;  // items once the sibling is gone
  } cases[] = {
      {"a short name", ShortSpelling(vendor), vendor + "\\Sibling", {}, 1},
      {"a second drive letter", SecondDriveSpelling(vendor), vendor + "\\Sibling", {}, 1},
      {"the other's location as plain text with an environment reference",
       vendor,
       "%REVEREZAVIV_LEFTOVER_ROOT%\\Program Files\\ShortVendor\\Sibling",
       {},
       1},
      {"the other's location with a \\\\?\\ prefix", vendor, "\\\\?\\" + vendor + "\\Sibling", {}, 1},
      {"a junction to the profile (injected: Wine makes none)",
       r + "\\Documents and Settings\\bob",
       vendor + "\\Sibling",
       {{r + "\\Documents and Settings", r + "\\Users"}},
       0},  // the profile itself
      {"a share of this machine (injected: Wine serves none)",
       "\\\\THISPC\\C$" + vendor.substr(2),
       vendor + "\\Sibling",
       {{"\\\\THISPC\\C$", drive}},
       1},
      {"a share spelt with its closing backslash, leading to the drive without one",
       "\\\\THISPC\\C$" + vendor.substr(2),
       vendor + "\\Sibling",
       {{"\\\\THISPC\\C$\\", drive}},
       1},
  };
  SetEnvironmentVariableA("REVEREZAVIV_LEFTOVER_ROOT", r.c_str());
  LeftoverPlaces places = LeftoverScan_Places();
  places.guarded.push_back(r + "\\Users\\bob");
  LeftoverScan_SetPlacesForTests(&places);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.location.empty());
    sandbox.AddEntry({"Sibling", {{"DisplayName", "Sibling"}, {"InstallLocation", c.siblingLocation}}});
    LeftoverScan_SetAliasesForTests(c.aliases);
    LeftoverProgram program;
    program.displayName = "Short Tool";
    program.installLocation = c.location;
    std::vector<LeftoverItem> items;
    ASSERT_TRUE(LeftoverScan_Find(program, &items));
    for (const LeftoverItem& item : items) ADD_FAILURE() << Leftover_Line(item);
    // Without the sibling the vendor folder is offered: it is found through that spelling.
    sandbox.DeleteEntry("Sibling");
    ASSERT_TRUE(LeftoverScan_Find(program, &items));
    EXPECT_EQ(c.offeredAlone, items.size()) << c.location;
  }
  LeftoverScan_SetAliasesForTests({});
  SetEnvironmentVariableA("REVEREZAVIV_LEFTOVER_ROOT", nullptr);
}

TEST_F(LeftoversTest, AStartMenuFolderHoldingWhatCannotBeReadIsNotTaken) {
  const std::string folder = menu + "\\Aurora Sketchpad";
  const struct {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"a name no call can reach",
       [&] {
         // Made through the \\?\ prefix: Windows would drop the trailing dot of a plain path.
         wchar_t wide[MAX_PATH * 2];
         MultiByteToWideChar(CP_ACP, 0, ("\\\\?\\" + folder + "\\Tools.").c_str(), -1, wide, MAX_PATH * 2);
         HANDLE file = CreateFileW(wide, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         ASSERT_NE(INVALID_HANDLE_VALUE, file);
         CloseHandle(file);
       }},
      {"a folder that cannot be listed (injected: Wine lets the test read everything)",
       [&] {
         CreateDirectoryA((folder + "\\Locked").c_str(), nullptr);
         LeftoverScan_SetUnreadableForTests({folder + "\\Locked"});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const std::vector<std::string> lines = Lines(Find());
    const std::string shortcut =
        "x\tshortcut\t~\\Start Menu\\Programs\\Aurora Sketchpad\\Sketchpad.lnk\tshortcut to ~\\Program "
        "Files\\Aurora\\Sketchpad\\sketch.exe";
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), shortcut))
        << "its own shortcut is still offered";
    for (const std::string& line : lines)
      EXPECT_EQ(std::string::npos, line.find("Start menu folder")) << line;
    LeftoverScan_SetUnreadableForTests({});
  }
}

TEST_F(LeftoversTest, AProgramStillInstalledIsShownWithNothingChecked) {
  root.Touch("Program Files\\Aurora\\Sketchpad\\unins.exe", "MZ uninstaller");
  sandbox.AddEntry({"AuroraSketchpad",
                    {{"DisplayName", "Aurora Sketchpad"},
                     {"Publisher", "Aurora"},
                     {"InstallLocation", sketchpad},
                     {"UninstallString", "\"" + sketchpad + "\\unins.exe\""}}});
  std::vector<LeftoverItem> items;
  bool stillInstalled = false;
  ASSERT_TRUE(LeftoverScan_Find(Sketchpad(), &items, nullptr, &stillInstalled));
  EXPECT_TRUE(stillInstalled);
  EXPECT_EQ(7u, items.size()) << "what it would find is shown: the six leftovers and its entry";
  for (const LeftoverItem& item : items) EXPECT_FALSE(item.checked) << Leftover_Line(item);
  // Its uninstaller gone, the entry is a leftover like the rest.
  DeleteFileA((sketchpad + "\\unins.exe").c_str());
  ASSERT_TRUE(LeftoverScan_Find(Sketchpad(), &items, nullptr, &stillInstalled));
  EXPECT_FALSE(stillInstalled);
  EXPECT_EQ(6, std::count_if(items.begin(), items.end(), [](const LeftoverItem& i) { return i.checked; }));
}

// The machine's own places: the temporary folders, the libraries and the cloud-sync roots are the
// user's; the system's packaged programs are the system's.
// A trace of Aurora Sketchpad's install, written through the trace codec: what it says was created and
// is still there is offered, checked only as the trace left it; nothing gone, nothing of Windows
// Installer's, nothing that existed before, nothing the search's own rules keep back.
TEST_F(LeftoversTest, WhatATraceSaysItsInstallerCreatedIsOfferedCheckedOnlyAsItWasLeft) {
  const std::string r = root.path();
  constexpr ULONGLONG kInstalled = 0x01D0000012345678ull;  // 2015, before the installer finished
  for (const char* file :
       {"Common\\SketchTools\\tool.dll", "Common\\Held\\setup.dat", "Common\\Linked\\inner\\a.dat",
        "AppData\\Sketch Data\\settings.ini", "Windows\\sk.dll"}) {
    root.Touch(file, "installed");
    SetLastWrite(r + "\\" + file, kInstalled);
  }
  root.Touch("AppData\\Sketch Data\\first.ini", "written by its first run");  // now: after it finished
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\SketchWorks", {"Theme", "dark"});
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\SketchExtra", {"Theme", "dark"});
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kLeftoverRunKey, {"SketchTray", "tray.exe"});
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Classes\\Installer\\Products\\1", {"P", "1"});

  // Each record as the machine holds it now.
  const TraceNow now = TraceEvidence_MachineNow();
  TraceFileWriter writer;
  ASSERT_TRUE(writer.Open());
  ASSERT_TRUE(writer.Header({"C:\\setup.exe", "", "2020-01-01 00:00:00", "2020-01-01 00:05:00", {}}));
  TraceRecord entry;
  entry.kind = TraceRecordKind::kEntry;
  entry.root = kTraceHKLM;
  entry.path = "AuroraSketchpad";
  entry.name = "Aurora Sketchpad";
  ASSERT_TRUE(writer.Record(entry));
  const auto file = [&](TraceRecordKind kind, const std::string& path) {
    TraceRecord record;
    record.kind = kind;
    record.path = r + "\\" + path;
    bool folder = false;
    now.file(record.path, &folder, &record.size, &record.time);
    if (kind == TraceRecordKind::kCreatedFolder) record.size = record.time = 0;
    EXPECT_TRUE(writer.Record(record));
  };
  const auto key = [&](TraceRecordKind kind, const std::string& path, const std::string& name = "") {
    TraceRecord record;
    record.kind = kind;
    record.root = kTraceHKCU;
    record.path = path;
    record.name = name;
    if (kind == TraceRecordKind::kCreatedValue)
      now.value(record.root, path, name, &record.type, &record.data);
    EXPECT_TRUE(writer.Record(record));
  };
  file(TraceRecordKind::kCreatedFolder, "Common\\SketchTools");
  file(TraceRecordKind::kCreatedFile, "Common\\SketchTools\\tool.dll");
  file(TraceRecordKind::kCreatedFolder, "Common\\Held");
  file(TraceRecordKind::kCreatedFile, "Common\\Held\\setup.dat");
  file(TraceRecordKind::kCreatedFolder, "Common\\Linked");
  file(TraceRecordKind::kCreatedFolder, "Common\\Linked\\inner");
  file(TraceRecordKind::kCreatedFile, "Common\\Linked\\inner\\a.dat");
  file(TraceRecordKind::kCreatedFile, "AppData\\Sketch Data\\settings.ini");
  file(TraceRecordKind::kCreatedFile, "AppData\\Sketch Data\\first.ini");
  file(TraceRecordKind::kCreatedFile, "Windows\\sk.dll");
  file(TraceRecordKind::kCreatedFile, "Common\\gone.txt");
  key(TraceRecordKind::kCreatedKey, "Software\\SketchWorks");
  key(TraceRecordKind::kCreatedValue, "Software\\SketchWorks", "Theme");
  key(TraceRecordKind::kCreatedKey, "Software\\SketchExtra");
  key(TraceRecordKind::kCreatedValue, "Software\\SketchExtra", "Theme");
  key(TraceRecordKind::kCreatedValue, kLeftoverRunKey, "SketchTray");
  key(TraceRecordKind::kCreatedKey, "Software\\Classes\\Installer\\Products\\1");
  key(TraceRecordKind::kCreatedKey, "Software\\Gone");
  std::string path;
  ASSERT_TRUE(writer.Commit(&path));

  // Since then: the user kept a file in one folder, made a folder of another a junction (a folder
  // marked as a reparse point, LeftoverFs_MarkReparsePointsForTests, standing in for the reparse point
  // Wine 8 cannot make), changed the settings and a key's values.
  root.Touch("Common\\Held\\mine.txt", "mine");
  LeftoverFs_MarkReparsePointsForTests({r + "\\Common\\Linked\\inner"});
  root.Touch("AppData\\Sketch Data\\settings.ini", "changed by the user");
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\SketchExtra", {"Recent", "C:\\a.png"});

  // A folder or key that holds what the user added since is not taken whole: what the trace names in it
  // is offered one by one (setup.dat, the value Theme), and the user's file and value stay.
  std::vector<std::string> traced;
  for (const std::string& line : Lines(Find()))
    if (line.find("created by") != std::string::npos) traced.push_back(line);
  const std::string run = std::string("HKCU\\") + kLeftoverRunKey;
  EXPECT_EQ(
      (std::vector<std::string>{
          "-\tfile\t~\\AppData\\Sketch Data\\settings.ini\tcreated by its installer, changed since it was "
          "installed",
          "-\tfolder\t~\\Common\\Linked\tcreated by its installer, changed since it was installed",
          "x\tfile\t~\\AppData\\Sketch Data\\first.ini\tcreated by its first run",
          "x\tfile\t~\\Common\\Held\\setup.dat\tcreated by its installer",
          "x\tfolder\t~\\Common\\SketchTools\tcreated by its installer",
          "x\tkey\tHKCU\\Software\\SketchWorks\tcreated by its installer",
          "x\tvalue\t" + run + " [SketchTray]\tcreated by its installer",
          "x\tvalue\tHKCU\\Software\\SketchExtra [Theme]\tcreated by its installer",
      }),
      traced);

  // The program is still installed: the same items, none checked.
  sandbox.AddEntry(
      {"AuroraSketchpad",
       {{"DisplayName", "Aurora Sketchpad"}, {"UninstallString", "\"" + sketchpad + "\\sketch.exe\""}}});
  UninstallList_RefreshItems();
  bool installed = false;
  std::vector<LeftoverItem> items;
  ASSERT_TRUE(LeftoverScan_Find(Sketchpad(), &items, nullptr, &installed));
  EXPECT_TRUE(installed);
  std::size_t tracedItems = 0;
  for (const LeftoverItem& item : items) {
    EXPECT_FALSE(item.checked) << Leftover_Line(item);
    tracedItems += item.why.find("created by") != std::string::npos;
  }
  EXPECT_EQ(traced.size(), tracedItems);
}

TEST(LeftoverMachinePlaces, TheUsersAndTheSystemsFoldersAreNeverOffered) {
  TempDir cloud;
  SetEnvironmentVariableA("OneDrive", cloud.path().c_str());
  LeftoverFacts facts = LeftoverScan_GuardFacts();
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  char pictures[MAX_PATH] = "", programFiles[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, pictures);
  SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles);
  for (const std::string& place :
       {std::string(temp), cloud.path(), std::string(pictures), std::string(programFiles) + "\\WindowsApps"})
    EXPECT_FALSE(Leftover_MayOffer(place, facts)) << place;
  // A folder inside one of them may be listed, never checked.
  TempDir inTemp;  // below the temporary folder
  inTemp.Touch("Unpacked\\setup.exe", "MZ");
  facts.program.displayName = "Unpacked Tool";
  facts.program.installLocation = inTemp.File("Unpacked");
  const std::vector<LeftoverItem> items = Leftover_Decide(facts);
  ASSERT_EQ(1u, items.size());
  EXPECT_FALSE(items[0].checked) << Leftover_Line(items[0]);
  SetEnvironmentVariableA("OneDrive", nullptr);
}

TEST_F(LeftoversTest, RemoveThenRestoreGivesBackBytesAttributesTimesAndRegistry) {
  for (const bool crossVolume : {false, true}) {
    SCOPED_TRACE(crossVolume ? "copied across volumes" : "renamed on one volume");
    LeftoverFs_SetCrossVolumeForTests(crossVolume);
    const auto filesBefore = Files();
    const RegistrySnapshot registryBefore = Registry();
    std::vector<LeftoverItem> items = Find();
    items.erase(std::remove_if(items.begin(), items.end(), [](const LeftoverItem& i) { return !i.checked; }),
                items.end());
    ASSERT_EQ(5u, items.size());

    std::string folder, report;
    ASSERT_TRUE(LeftoverSet_Create("Aurora Sketchpad", items, &folder, &report)) << report;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(sketchpad.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((desktop + "\\Sketchpad.lnk").c_str()));
    EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_NE(registryBefore, Registry());
    std::string name;
    ASSERT_TRUE(LeftoverSet_ReadName(folder.c_str(), &name));
    EXPECT_EQ("Aurora Sketchpad", name);
    ASSERT_EQ(std::vector<std::string>{folder}, LeftoverSet_List());

    EXPECT_EQ(1, LeftoverSet_Restore(folder.c_str(), &report)) << report;
    EXPECT_EQ("", report);
    EXPECT_TRUE(filesBefore == Files());
    EXPECT_EQ(registryBefore, Registry());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.c_str())) << "a set restored whole is gone";
  }
}

TEST_F(LeftoversTest, RestoreSkipsWhatReappearedAndKeepsItInTheSet) {
  const auto filesBefore = Files();
  const RegistrySnapshot registryBefore = Registry();
  std::vector<LeftoverItem> items = Find();
  items.erase(std::remove_if(items.begin(), items.end(), [](const LeftoverItem& i) { return !i.checked; }),
              items.end());
  std::string folder, report;
  ASSERT_TRUE(LeftoverSet_Create("Aurora Sketchpad", items, &folder, &report)) << report;
  // The program was installed again: a new folder and a new settings key.
  root.Touch("Program Files\\Aurora\\Sketchpad\\sketch.exe", "MZ sketch 2");
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kSettingsKey, {"Zoom", "new"});

  EXPECT_EQ(1, LeftoverSet_Restore(folder.c_str(), &report));
  EXPECT_NE(std::string::npos, report.find("Skipped " + sketchpad + ": it exists again.")) << report;
  EXPECT_NE(std::string::npos, report.find("Skipped HKCU\\Software\\Aurora\\Aurora Sketchpad")) << report;
  EXPECT_EQ(std::string::npos, report.find("Desktop")) << "the shortcut came back";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((desktop + "\\Sketchpad.lnk").c_str()));
  auto files = Files();
  EXPECT_EQ("MZ sketch 2", files["\\Program Files\\Aurora\\Sketchpad\\sketch.exe"].bytes)
      << "nothing that reappeared is overwritten";
  EXPECT_EQ(0u, files.count("\\Program Files\\Aurora\\Sketchpad\\settings.ini"));

  // What was skipped stays in the set, stored, and named alone by its manifest...
  ASSERT_EQ(LeftoverSetState::kWhole, LeftoverSet_Examine(folder.c_str(), nullptr));
  HANDLE file = CreateFileA((folder + "\\" + kLeftoverManifestFile).c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  std::string text(1 << 16, '\0');
  DWORD read = 0;
  ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(file);
  text.resize(read);
  LeftoverManifest left;
  ASSERT_TRUE(LeftoverManifest_Decode(text, &left));
  std::vector<std::string> kept;
  for (const LeftoverManifestEntry& entry : left.entries) {
    kept.push_back(entry.path);
    const std::string number = std::to_string(entry.number);
    const std::string stored = entry.kind == LeftoverKind::kKey ? folder + "\\registry\\" + number + ".bak"
                                                                : folder + "\\files\\" + number;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(stored.c_str())) << stored;
  }
  std::vector<std::string> skipped = {sketchpad, kSettingsKey};
  std::sort(kept.begin(), kept.end());
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, kept);

  // ...and restores once the way is clear, byte for byte.
  ASSERT_TRUE(DeleteFileA((sketchpad + "\\sketch.exe").c_str()));
  ASSERT_TRUE(RemoveDirectoryA(sketchpad.c_str()));
  ASSERT_EQ(ERROR_SUCCESS, SHDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey));
  EXPECT_EQ(1, LeftoverSet_Restore(folder.c_str(), &report)) << report;
  EXPECT_EQ("", report);
  EXPECT_TRUE(filesBefore == Files());
  EXPECT_EQ(registryBefore, Registry());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.c_str())) << "a set restored whole is gone";
}

TEST_F(LeftoversTest, FailurePartWayPutsBackEverythingMoved) {
  const auto filesBefore = Files();
  const RegistrySnapshot registryBefore = Registry();
  std::vector<LeftoverItem> items = Find();
  items.erase(std::remove_if(items.begin(), items.end(), [](const LeftoverItem& i) { return !i.checked; }),
              items.end());
  // The desktop shortcut is held open without sharing, so it cannot move; the folder moved before it.
  ASSERT_EQ(LeftoverKind::kFolder, items[0].kind);
  ASSERT_EQ(LeftoverKind::kShortcut, items[1].kind);
  HANDLE held =
      CreateFileA((desktop + "\\Sketchpad.lnk").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  std::string folder, report;
  const bool removed = LeftoverSet_Create("Aurora Sketchpad", items, &folder, &report);
  CloseHandle(held);
  EXPECT_FALSE(removed);
  EXPECT_NE(std::string::npos, report.find("Could not remove " + desktop + "\\Sketchpad.lnk")) << report;
  EXPECT_TRUE(filesBefore == Files());
  EXPECT_EQ(registryBefore, Registry());
  EXPECT_TRUE(LeftoverSet_List().empty());
}

// A registry link below the settings key reaches another key: the settings key is not removed, and
// what the link points to stays as it is.
TEST_F(LeftoversTest, AKeyHoldingARegistryLinkIsNotRemovedAndWhatItPointsToStays) {
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Precious\\Inner", {"Keep", "mine"});
  RegistrySandbox::LinkAt(HKEY_CURRENT_USER, std::string(kSettingsKey) + "\\Shared", HKEY_CURRENT_USER,
                          "Software\\Precious");
  const RegistrySnapshot registryBefore = Registry();
  std::vector<LeftoverItem> items = Find();
  items.erase(std::remove_if(items.begin(), items.end(),
                             [](const LeftoverItem& i) { return i.kind != LeftoverKind::kKey; }),
              items.end());
  ASSERT_EQ(1u, items.size());
  std::string folder, report;
  EXPECT_FALSE(LeftoverSet_Create("Aurora Sketchpad", items, &folder, &report));
  EXPECT_NE(std::string::npos, report.find("it could not be read")) << report;
  EXPECT_EQ(registryBefore, Registry());
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, "Software\\Precious\\Inner"));
}

// The folder holds a junction: across volumes it could only be copied through, taking what lies behind
// it along. The junction is a folder marked as a reparse point (LeftoverFs_MarkReparsePointsForTests),
// standing in for the reparse point Wine 8 cannot make; what it holds stands for what lies behind it.
TEST_F(LeftoversTest, ALinkIsNeverCopiedAcrossVolumes) {
  const std::string link = sketchpad + "\\linked";
  CreateDirectoryA(link.c_str(), nullptr);
  root.Touch("Program Files\\Aurora\\Sketchpad\\linked\\precious.doc", "behind the link");
  LeftoverFs_MarkReparsePointsForTests({link});
  LeftoverFs_SetCrossVolumeForTests(true);
  const auto filesBefore = Files();
  LeftoverItem folderItem;
  folderItem.kind = LeftoverKind::kFolder;
  folderItem.path = sketchpad;
  std::string folder, report;
  EXPECT_FALSE(LeftoverSet_Create("Aurora Sketchpad", {folderItem}, &folder, &report));
  EXPECT_NE(std::string::npos, report.find("is a link")) << report;
  EXPECT_TRUE(filesBefore == Files());
}

// A set holding a junction is deleted with the junction as a junction: what lies behind it is
// untouched, and LeftoverSet_Delete says true exactly when the set is gone. The junction is a folder
// of the set marked as a reparse point (LeftoverFs_MarkReparsePointsForTests), standing in for the
// reparse point Wine 8 cannot make; what the folder holds stands for what lies behind the junction.
// Unlike a junction, the stand-in cannot be taken away while it holds anything: with something behind
// it the set stays (which Wine cannot show otherwise), and the answer must say so; with nothing behind
// it (a junction whose target is empty or gone) the set must go whole.
TEST_F(LeftoversTest, DeletingASetRemovesLinksAsLinks) {
  const std::string brushes("\0\1\2 brushes", 11);
  for (const bool somethingBehind : {true, false}) {
    SCOPED_TRACE(somethingBehind ? "something behind the link" : "nothing behind the link");
    const std::string relative = std::string("Program Files\\Aurora\\Linked") + (somethingBehind ? "1" : "0");
    root.Touch(relative + "\\sketch.exe", "MZ sketch");
    if (somethingBehind)
      root.Touch(relative + "\\data\\brushes.dat", brushes);
    else
      CreateDirectoryA((root.path() + "\\" + relative + "\\data").c_str(), nullptr);
    LeftoverItem folderItem;
    folderItem.kind = LeftoverKind::kFolder;
    folderItem.path = root.path() + "\\" + relative;
    std::string folder, report;
    ASSERT_TRUE(LeftoverSet_Create("Aurora Sketchpad", {folderItem}, &folder, &report)) << report;
    const std::string link = folder + "\\files\\0\\data";
    LeftoverFs_MarkReparsePointsForTests({link});
    const bool deleted = LeftoverSet_Delete(folder.c_str());
    EXPECT_EQ(deleted, GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        << "true exactly when the set is gone";
    LeftoverFs_MarkReparsePointsForTests({});
    if (somethingBehind) {
      std::map<std::string, FileState> files;
      Snapshot(link, "", &files);
      ASSERT_EQ(1u, files.size());
      EXPECT_EQ(brushes, files["\\brushes.dat"].bytes) << "what lies behind the link is untouched";
      EXPECT_TRUE(LeftoverSet_Delete(folder.c_str()));
    } else {
      EXPECT_TRUE(deleted) << "the set goes whole, the link with it";
    }
  }
  EXPECT_FALSE(LeftoverSet_Delete(root.path().c_str())) << "only a leftover set is deleted this way";
}

TEST_F(LeftoversTest, EntryBackupRestoreRefusesARegistrySaveOfASet) {
  LeftoverItem key;
  key.kind = LeftoverKind::kKey;
  key.root = kSourceUser;
  key.path = kSettingsKey;
  std::string folder, report;
  ASSERT_TRUE(LeftoverSet_Create("Aurora Sketchpad", {key}, &folder, &report)) << report;
  std::string path = folder + "\\registry\\0.bak";
  EXPECT_EQ(0, Backup_Restore(&path[0]));
  EXPECT_FALSE(
      RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Aurora Sketchpad"));
  EXPECT_EQ(1, LeftoverSet_Restore(folder.c_str(), &report)) << report;
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, std::string(kSettingsKey) + "\\Recent"));
}

}  // namespace

// The real views of a 64-bit machine ----------------------------------------------------------------

namespace {

// A program of the 64-bit view, uninstalled, left its folder, its settings key and its App Paths key,
// which Windows shares between the views. Runs in the test session's throwaway 64-bit prefix only,
// since it writes real machine keys.
class Wow64Leftovers : public ::testing::Test {
 protected:
  const std::string id = std::to_string(GetCurrentProcessId());
  const std::string vendor = "ReverezavivWow64Vendor" + id;
  const std::string entryKey = std::string(kUserUninstallKeyPath) + "\\ReverezavivWow64Leftovers" + id;
  const std::string name = "Left Sixty " + id;
  const std::string settingsKey = "Software\\" + vendor + "\\" + name;
  const std::string appPathKey = std::string(kLeftoverAppPathsKey) + "\\left" + id + ".exe";
  TempDir root;
  TempDir backups;
  std::string folder;

  void SetUp() override {
    const char* throwaway = std::getenv("REVEREZAVIV_THROWAWAY_WOW64_PREFIX");
    if (!throwaway || std::string(throwaway) != "1" || !UninstallSource_Available(kSourceMachine64))
      GTEST_SKIP() << "needs the throwaway 64-bit prefix of the test session";
    folder = root.path() + "\\Program Files\\Left Sixty";
    root.Touch("Program Files\\Left Sixty\\left.exe", "MZ left");
    SetMachineText(KEY_WOW64_64KEY, entryKey, "DisplayName", name);
    SetMachineText(KEY_WOW64_64KEY, entryKey, "Publisher", vendor);
    SetMachineText(KEY_WOW64_64KEY, entryKey, "InstallLocation", folder);
    SetMachineText(KEY_WOW64_64KEY, settingsKey, "Zoom", "3");
    SetMachineText(KEY_WOW64_64KEY, appPathKey, nullptr, folder + "\\left.exe");
    LeftoverPlaces places;
    places.guarded = {root.path() + "\\Program Files"};
    places.own = {backups.path()};
    LeftoverScan_SetPlacesForTests(&places);
    Backup_SetDirectoryForTests(backups.path().c_str());
  }
  void TearDown() override {
    LeftoverScan_SetPlacesForTests(nullptr);
    Backup_SetDirectoryForTests(nullptr);
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
      for (const std::string& path : {entryKey, "Software\\" + vendor, appPathKey})
        DeleteMachineKey(view, path);
  }

  LeftoverProgram LeftSixty() const {
    LeftoverProgram program;
    program.keyName = entryKey.substr(entryKey.rfind('\\') + 1);
    program.source = kSourceMachine64;
    program.displayName = name;
    program.publisher = vendor;
    program.installLocation = folder;
    return program;
  }
};

}  // namespace

TEST_F(Wow64Leftovers, KeysAreListedInTheEntrysViewASharedKeyOnceAndComeBackThere) {
  std::vector<LeftoverItem> items;
  ASSERT_TRUE(LeftoverScan_Find(LeftSixty(), &items));
  std::vector<std::string> lines;
  for (const LeftoverItem& item : items) lines.push_back(Leftover_Line(item));
  std::sort(lines.begin(), lines.end());
  const std::vector<std::string> expected = {
      "x\tfolder\t" + folder + "\tinstall location of " + name,
      "x\tkey\tHKLM64\\" + appPathKey + "\tApp Paths entry for " + folder + "\\left.exe",
      "x\tkey\tHKLM64\\" + entryKey + "\tuninstall entry of " + name,
      "x\tkey\tHKLM64\\" + settingsKey + "\tsettings key of " + name,
  };
  ASSERT_EQ(expected, lines);

  std::string set, report;
  ASSERT_TRUE(LeftoverSet_Create(name, items, &set, &report)) << report;
  for (const std::string& path : {entryKey, settingsKey, appPathKey})
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
      EXPECT_FALSE(MachineKeyExists(view, path)) << path;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.c_str()));

  EXPECT_EQ(1, LeftoverSet_Restore(set.c_str(), &report)) << report;
  EXPECT_EQ(name, MachineText(KEY_WOW64_64KEY, entryKey, "DisplayName"));
  EXPECT_EQ("3", MachineText(KEY_WOW64_64KEY, settingsKey, "Zoom"));
  EXPECT_EQ(folder + "\\left.exe", MachineText(KEY_WOW64_64KEY, appPathKey, nullptr));
  // Nothing comes back in the other view.
  EXPECT_FALSE(MachineKeyExists(KEY_WOW64_32KEY, entryKey));
  EXPECT_FALSE(MachineKeyExists(KEY_WOW64_32KEY, settingsKey));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\left.exe").c_str()));
}
