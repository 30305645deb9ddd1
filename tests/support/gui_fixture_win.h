// The shell under test, in-process: GuiShell starts it the way GUI_Init does (on whatever registry
// the test has set up, normally a RegistrySandbox), shows the main window and pumps its messages
// through the real accelerator table; Stop() closes it like the user (settings are saved) and resets
// the shell's module state. GuiFixture is the usual test fixture: a sandbox with a small catalogue,
// the shell started in SetUp and stopped in TearDown.
//
//   TEST_F(GuiFixture, RefreshShowsNewEntry) {
//     sandbox.AddEntry(gui::Entry("New", "New App"));
//     gui::PressKey(VK_F5);
//     EXPECT_EQ(gui::RowTexts(), (std::vector<std::string>{..., "New App", ...}));
//   }
//
// The gui:: helpers read the windows as a person would see them (rows, images, menu and toolbar
// states, status bar, tooltips) and never sleep: WaitUntil pumps messages while it polls.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/registry_sandbox_win.h"

class GuiShell {
 public:
  GuiShell() = default;
  ~GuiShell() { Stop(); }
  GuiShell(const GuiShell&) = delete;
  GuiShell& operator=(const GuiShell&) = delete;

  // GUI_Init, then the main window shown and painted, the accelerator table loaded and every
  // pending message handled. False when GUI_Init fails.
  bool Start(int showCommand = SW_SHOWNORMAL);
  // Destroys the main window (which saves the settings), runs GUI_Shutdown and resets the shell's
  // globals. Nothing when not running.
  void Stop();
  bool running() const { return running_; }
  HACCEL accelerators() const { return accelerators_; }

 private:
  bool running_ = false;
  HACCEL accelerators_ = nullptr;
};

class GuiFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The entries (and settings) the shell starts on; the default is gui::SmallCatalogue().
  virtual void Prepare();

  RegistrySandbox sandbox;
  TempDir files;
  GuiShell shell;
};

namespace gui {

// Display names of the small catalogue, in name order; "Gamma Suite" is suspicious and has no icon.
// Sizes: Alpha 2 MiB, beta 500 bytes, delta 5 GiB, Gamma unknown.
extern const std::vector<std::string> kSmallCatalogueNames;
std::vector<EntrySpec> SmallCatalogue();
EntrySpec Entry(const std::string& key, const std::string& name,
                const std::string& uninstall = "notepad.exe");

// A program beside the test executable (the test helpers: icon_sample.exe, record_args.exe).
std::string HelperPath(const std::string& exeName);

// Handles every pending message of the thread the way the shell's message loop does.
void PumpMessages();
// Pumps and polls until `done` holds or `timeoutMs` passed; the result of the last poll.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
// Pumps until the file another process writes can be read and is not empty; its text, or "" when it never
// could be. A file renamed into place can still be held for a moment by the writer's handle, which
// refuses readers that do not share deletion: its existence alone is not enough.
std::string WaitForFileText(const std::string& path, DWORD timeoutMs = 15000);

// Sends a command to the main window as a menu item would.
void SendCommand(int id);
// A key with optional Ctrl and Shift, delivered to the focused window through the message loop (so
// the accelerator table sees it first).
void PressKey(UINT virtualKey, bool ctrl = false, bool shift = false);

struct ListRow {
  std::string text;
  std::string sizeText;  // the Size column, asked of the shell as the control draws it
  int itemId;
  int image;
  int stateImage;  // 0 none, 1 the warning triangle
  bool selected;
  bool focused;
};
std::vector<ListRow> ListRows();
// The rows once the icons of those in view have come from the icon worker (reading the rows asks for
// them, so this reads them, waits, and reads them again).
std::vector<ListRow> ListRowsWithIcons();
std::vector<std::string> RowTexts();
void SelectRow(int row);  // as a click would: selected and focused
void ClearSelection();
int HeaderImage(int column);  // the sort triangle's image index, -1 for none
int ColumnWidth(int column);
RECT ChildRect(HWND child);  // in the main window's client coordinates

bool MenuItemGrayed(int id);
bool MenuItemChecked(int id);
std::string MenuItemText(HMENU menu, int id);
bool ToolbarButtonEnabled(int id);
std::string StatusText();
// The tooltip the toolbar button would show ("" for none).
std::string ToolTipText(int id);

// Records the commands that reach the main window (WM_COMMAND ids), and the pop-up menus that open
// (WM_INITMENUPOPUP) with their items as they are at that moment; pop-up menus are closed again at
// once so nothing waits for a click.
struct PopupSeen {
  HMENU menu;
  std::vector<int> ids;            // 0 for a separator
  std::vector<std::string> texts;  // with the tab and shortcut
};

class WindowSpy {
 public:
  WindowSpy();
  ~WindowSpy();
  std::vector<int> commands;
  std::vector<PopupSeen> popups;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PostedHook(int code, WPARAM wParam, LPARAM lParam);
  HHOOK hook_ = nullptr;
  HHOOK postedHook_ = nullptr;
};

}  // namespace gui
