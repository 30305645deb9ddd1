/*
 * Drives the dialog that GUI_Error shows through a DialogDriver that acts on the window titled
 * Error while the call runs. The formatted message must show in full, be copied whole by the Copy
 * button without closing the dialog, and be kept in ErrorText. A message over 1023 characters must
 * not be cut, and Escape pressed in the text box must close the dialog.
 */
#include "shell/error_dialog_win.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/resource.h"
#include "app/commands_win.h"
#include "app/main_window_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

// Returns the clipboard's CF_TEXT contents, or an empty string when the clipboard cannot be opened
// or holds no text.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) text = p;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void ClearClipboard() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  CloseClipboard();
}

class ErrorDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { global_hInstance = GetModuleHandleA(nullptr); }
  DialogDriver driver;
};

}  // namespace

TEST_F(ErrorDialogTest, ShowsTheMessageAndCopiesItWhole) {
  // Emptied first, so any text read after Copy can only have come from the dialog.
  ClearClipboard();
  const std::string expected =
      "Couldn't execute command C:\\x.exe\r\nThe following error(s) occured:\r\nThe specified file was not "
      "found.";
  std::string copied;
  // The driver's steps are queued before GUI_Error is called, because they run against the dialog
  // while that call is still in progress; GUI_Error returns once IDCANCEL closes it.
  driver.Expect("Error")
      .Check([&](DialogView& d) {
        EXPECT_EQ(expected, d.Text(IDC_ERROR_TEXT));
        EXPECT_TRUE(d.IsEnabled(IDC_ERROR_COPY));
      })
      .Press(IDC_ERROR_COPY)
      .Check([&](DialogView& d) {
        EXPECT_TRUE(IsWindowVisible(d.hwnd())) << "Copy leaves the dialog open";
        copied = ClipboardText();
      })
      .Press(IDCANCEL);
  GUI_Error(nullptr, "Couldn't execute command %s\r\nThe following error(s) occured:\r\n%s", "C:\\x.exe",
            "The specified file was not found.");
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(expected, copied);
  EXPECT_EQ(expected, ErrorText);
}

TEST_F(ErrorDialogTest, MessageLongerThanTheOldBufferIsShownInFull) {
  // The command alone is 3 + 2040 + 4 = 2047 characters, so the whole message is well past 1023,
  // which the assertion checks before the test relies on it.
  const std::string command = "C:\\" + std::string(2040, 'p') + ".exe";
  const std::string expected = "Couldn't open document " + command +
                               "\r\nThe following error(s) occured:\r\nThe specified path was not found.";
  ASSERT_GT(expected.size(), 1023u);
  driver.Expect("Error")
      .Check([&](DialogView& d) { EXPECT_EQ(expected, d.Text(IDC_ERROR_TEXT)); })
      .Press(IDCANCEL);
  GUI_Error(nullptr, "Couldn't open document %s\r\nThe following error(s) occured:\r\n%s", command.c_str(),
            "The specified path was not found.");
  EXPECT_TRUE(driver.AllAnswered());
}

TEST_F(ErrorDialogTest, EscapeClosesIt) {
  driver.Expect("Error").Check(
      [](DialogView& d) { PostMessageA(GetDlgItem(d.hwnd(), IDC_ERROR_TEXT), WM_KEYDOWN, VK_ESCAPE, 0); });
  GUI_Error(nullptr, "%s", "x");
  EXPECT_TRUE(driver.AllAnswered());
}
