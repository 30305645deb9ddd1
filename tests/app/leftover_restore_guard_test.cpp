// Where a leftover set may put an item back: a table of places the leftover rules offer and places
// no set may ever write to, files and registry alike.
#include "app/leftover_restore_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The places the guard knows. There is the Windows folder, and folders that are guarded themselves
// but whose sub-paths may be written. There are folders of the user's own files, and the program's
// own folders, which take nothing.
LeftoverPlaces Places() {
  LeftoverPlaces places;
  places.windows = {"C:\\Windows"};
  places.guarded = {"C:\\Program Files", "C:\\ProgramData", "C:\\Users\\bob",
                    "C:\\Users\\bob\\AppData\\Roaming", "C:\\Users\\bob\\Desktop"};
  places.userFiles = {"C:\\Users\\bob\\Desktop"};
  places.own = {"C:\\Tools\\Reverezaviv", "C:\\Tools\\Reverezaviv\\backups"};
  return places;
}

// A file-system item. The kind is kFolder even for a file path such as a .lnk, so the guard is
// tested on paths alone here.
LeftoverItem File(const std::string& path) {
  LeftoverItem item;
  item.kind = LeftoverKind::kFolder;
  item.path = path;
  return item;
}

// A registry item always under kSourceMachine. The value name is empty for keys and is set for
// kValue and kOldValue.
LeftoverItem Registry(LeftoverKind kind, const std::string& path, const std::string& value = "") {
  LeftoverItem item;
  item.kind = kind;
  item.root = kSourceMachine;
  item.path = path;
  item.valueName = value;
  return item;
}

constexpr const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// What the table shows. A guarded folder itself is refused, but a path below it is allowed. A path
// outside every listed place, such as D:\Games, is allowed. Windows, in any letter case, and the
// program's own folders are refused. So are paths with "..", forward slashes, a trailing backslash
// or no drive.
TEST(LeftoverRestoreGuard, AllowsWhatTheRulesOfferAndNothingElse) {
  // More of what the table shows, for the registry. Under Uninstall and App Paths only a key
  // exactly one level down is allowed. A key under Software of a vendor's own name, and anything
  // deeper, is allowed. Microsoft, Classes, Wow6432Node, Policies and SYSTEM are refused. Run
  // values are allowed, but RunOnce values are not. kOldValue follows the same places, except that
  // values of an Uninstall entry are refused.
  const struct {
    LeftoverItem item;
    bool allowed;
  } cases[] = {
      {File("C:\\Program Files\\Aurora\\Sketchpad"), true},
      {File("C:\\Users\\bob\\AppData\\Roaming\\Aurora Sketchpad"), true},
      {File("C:\\Users\\bob\\Desktop\\Sketchpad.lnk"), true},
      {File("D:\\Games\\Aurora"), true},
      {File("C:\\Windows\\System32\\evil.dll"), false},
      {File("C:\\WINDOWS"), false},
      {File("C:\\Program Files"), false},
      {File("C:\\Users"), false},
      {File("C:\\"), false},
      {File("C:\\Tools\\Reverezaviv\\backups\\x"), false},
      {File("C:\\Tools"), false},
      {File("C:\\Program Files\\Aurora\\..\\..\\Windows\\evil.dll"), false},
      {File("C:/Program Files/Aurora"), false},
      {File("C:\\Program Files\\Aurora\\"), false},
      {File("Aurora"), false},
      {Registry(LeftoverKind::kKey, std::string(kUninstall) + "\\AuroraSketchpad"), true},
      {Registry(LeftoverKind::kKey, std::string(kUninstall) + "\\AuroraSketchpad\\Sub"), false},
      {Registry(LeftoverKind::kKey, kUninstall), false},
      {Registry(LeftoverKind::kKey, std::string(kAppPaths) + "\\sketch.exe"), true},
      {Registry(LeftoverKind::kKey, kAppPaths), false},
      {Registry(LeftoverKind::kKey, "Software\\Aurora"), true},
      {Registry(LeftoverKind::kKey, "software\\Aurora\\Aurora Sketchpad"), true},
      // Deeper, where a trace says its installer made a key or value (Software\Aurora could hold it).
      {Registry(LeftoverKind::kKey, "Software\\Aurora\\Aurora Sketchpad\\Deeper"), true},
      {Registry(LeftoverKind::kValue, "Software\\Aurora\\Aurora Sketchpad\\Deeper", "Zoom"), true},
      {Registry(LeftoverKind::kKey, "Software\\Microsoft\\Aurora"), false},
      {Registry(LeftoverKind::kKey, "Software\\Classes\\.sketch"), false},
      {Registry(LeftoverKind::kKey, "Software\\Wow6432Node\\Aurora"), false},
      {Registry(LeftoverKind::kKey, "Software\\Policies\\Aurora"), false},
      {Registry(LeftoverKind::kKey, "SYSTEM\\CurrentControlSet\\Services\\Evil"), false},
      {Registry(LeftoverKind::kKey, "Software\\.."), false},
      {Registry(LeftoverKind::kValue, kRun, "Sketch"), true},
      {Registry(LeftoverKind::kValue, std::string(kRun) + "Once", "Sketch"), false},
      {Registry(LeftoverKind::kValue, "Software\\Aurora", "Zoom"), true},
      {Registry(LeftoverKind::kValue, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                "C:\\a.dll"),
       false},
      {Registry(LeftoverKind::kValue, "Software\\Vemo Reverezaviv", "Backups"), false},
      {Registry(LeftoverKind::kKey, "Software\\Vemo Reverezaviv\\Deeper"), false},
      // A value its installer changed goes back to what the install left there.
      {Registry(LeftoverKind::kOldValue, kRun, "Sketch"), true},
      {Registry(LeftoverKind::kOldValue, "Software\\Aurora", "Zoom"), true},
      {Registry(LeftoverKind::kOldValue, "Software\\Aurora\\Shared\\Deeper", "Zoom"), true},
      {Registry(LeftoverKind::kOldValue, std::string(kRun) + "Once", "Sketch"), false},
      {Registry(LeftoverKind::kOldValue, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                "C:\\a.dll"),
       false},
      {Registry(LeftoverKind::kOldValue, std::string(kUninstall) + "\\AuroraSketchpad", "DisplayVersion"),
       false},
      {Registry(LeftoverKind::kOldValue, "Software\\Vemo Reverezaviv", "Backups"), false},
      {Registry(LeftoverKind::kOldValue, "Software\\Classes\\.sketch", ""), false},
      {Registry(LeftoverKind::kOldValue, "Software\\Aurora\\..", "Zoom"), false},
      {Registry(LeftoverKind::kOldValue, "SYSTEM\\CurrentControlSet\\Services\\Evil", "ImagePath"), false},
  };
  // Every item is judged against the same places. A failing case prints its item as
  // Leftover_ItemText renders it.
  const LeftoverPlaces places = Places();
  for (const auto& c : cases)
    EXPECT_EQ(c.allowed, LeftoverRestoreGuard_Allows(c.item, places)) << Leftover_ItemText(c.item);
}

}  // namespace
