// Shortcut resolution on real shortcut files written through the shell's link object.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "catalogue/text_rules.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/shell_link_win.h"
#include "shell/shortcut_info_win.h"
#include "workflows/shortcut_name.h"

namespace {

// Whether the thread's COM state is as it was before: with no apartment left behind, a
// multithreaded one can be entered.
bool ComLeftUninitialised() {
  // S_OK means this call had to make a fresh apartment, so none was left behind; S_FALSE (one
  // already in this mode) and RPC_E_CHANGED_MODE (a single-threaded one) both mean something
  // remained.
  const HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // Each successful entry, S_FALSE included, takes its own CoUninitialize, so the probe itself
  // leaves the thread as it found it.
  if (SUCCEEDED(entered)) CoUninitialize();
  return entered == S_OK;
}

std::string Resolve(const std::string& link, bool* resolved) {
  char target[kShortcutPathSize];
  *resolved = ParseShortcutInfo(link.c_str(), target);
  // The target buffer is read only when ParseShortcutInfo reported success; otherwise an empty
  // string comes back and only the flag matters.
  return *resolved ? target : "";
}

}  // namespace

TEST(ShortcutInfo, ResolvesAFileTarget) {
  TempDir dir;
  const std::string tool = dir.Touch("Foo Tools\\foo.exe");
  const std::string link = dir.File("Foo Editor.lnk");
  ASSERT_TRUE(WriteShortcut(link, tool));
  bool resolved = false;
  const std::string target = Resolve(link, &resolved);
  EXPECT_TRUE(resolved);
  // The comparison ignores case, so only the letters of the path have to match the file that was
  // written.
  EXPECT_EQ(0, STR_CompareNoCaseA(tool.c_str(), target.c_str())) << target;
  EXPECT_TRUE(ComLeftUninitialised());
}

TEST(ShortcutInfo, NonFileTargetsMissingAndUnreadableShortcutsGiveFalse) {
  TempDir dir;
  // Shortcuts to shell folders such as Control Panel and My Computer have no file-system path to
  // give, so they must resolve to false.
  ASSERT_TRUE(WriteFolderShortcut(dir.File("Control Panel.lnk"), CSIDL_CONTROLS));
  ASSERT_TRUE(WriteFolderShortcut(dir.File("My Computer.lnk"), CSIDL_DRIVES));
  const std::string garbage = dir.Touch("Garbage.lnk", "this is no shell link at all");
  const std::string locked = dir.File("Locked.lnk");
  ASSERT_TRUE(WriteShortcut(locked, dir.Touch("x.exe")));
  // A share mode of 0 makes every other open of the file fail until this handle is closed at the
  // end, so the link cannot be read.
  HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, lock);
  // An empty path is among the inputs. After every failure, the thread's COM state must be exactly
  // as it was before.
  for (const std::string& link : {dir.File("Control Panel.lnk"), dir.File("My Computer.lnk"),
                                  dir.File("Missing.lnk"), garbage, locked, std::string()}) {
    bool resolved = true;
    Resolve(link, &resolved);
    EXPECT_FALSE(resolved) << link;
    EXPECT_TRUE(ComLeftUninitialised()) << link;
  }
  CloseHandle(lock);
}

TEST(ShortcutInfo, LeavesTheCallersApartmentInPlace) {
  // The caller's own single-threaded apartment exists first, so resolving meets an apartment
  // already in place.
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  TempDir dir;
  const std::string link = dir.File("a.lnk");
  ASSERT_TRUE(WriteShortcut(link, dir.Touch("a.exe")));
  bool resolved = false;
  Resolve(link, &resolved);
  // A failing resolve is tried too, since its exit path must leave the caller's apartment alone as
  // well.
  Resolve(dir.File("missing.lnk"), &resolved);
  // S_FALSE from one more CoInitialize shows the apartment still stands. The two CoUninitialize
  // calls below balance this call and the first one.
  EXPECT_EQ(S_FALSE, CoInitialize(nullptr)) << "still initialised once";
  CoUninitialize();
  CoUninitialize();
  EXPECT_TRUE(ComLeftUninitialised());
}

// A caller in the multithreaded apartment: the link's own initialisation is refused (another mode),
// so resolving must not uninitialise the caller's COM on its way out.
TEST(ShortcutInfo, LeavesACallersMultithreadedComInitialised) {
  ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  TempDir dir;
  const std::string tool = dir.Touch("b.exe");
  const std::string link = dir.File("b.lnk");
  ASSERT_TRUE(WriteShortcut(link, tool));
  bool resolved = false;
  const std::string target = Resolve(link, &resolved);
  EXPECT_TRUE(resolved);
  EXPECT_EQ(0, STR_CompareNoCaseA(tool.c_str(), target.c_str())) << target;
  // S_FALSE means the multithreaded apartment is still entered; S_OK here would mean resolving had
  // removed it.
  const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  EXPECT_EQ(S_FALSE, again) << "the caller's COM was uninitialised";
  // The first release balances this probe, and the second balances the test's own entry at the
  // start.
  if (SUCCEEDED(again)) CoUninitialize();
  CoUninitialize();
  EXPECT_TRUE(ComLeftUninitialised());
}
