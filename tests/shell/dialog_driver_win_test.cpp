// The dialog driver itself: what every workflow test relies on, including when things go wrong.
#include "tests/support/dialog_driver_win.h"

#include <commdlg.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/error_dialog_win.h"
#include "app/main_window_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

// A dialog of our own, made in memory: a check box, a group of two radio buttons, an edit box, a
// disabled button and OK. Its procedure records what the user left in it and the clicks it heard.
constexpr int kCheck = 100, kRadioOne = 101, kRadioTwo = 102, kEdit = 103, kDisabled = 104;

// What TestDlgProc leaves behind: the three button states and the edit text read when OK or Cancel
// arrives, and the ids of every check box or radio click, in order.
struct Answers {
  bool check = false, one = false, two = false;
  std::string text;
  std::vector<int> clicks;
};

// Builds an in-memory DLGTEMPLATE out of little-endian words: one Dialog call, then exactly as
// many Control calls as its control count.
class TemplateWriter {
 public:
  // The header: styles, no extended style, control count, position and size in dialog units, then
  // the caption and, because of DS_SETFONT, point size and typeface.
  void Dialog(const wchar_t* caption, int controls) {
    Align(4);
    Dword(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    Dword(0);
    Word(static_cast<WORD>(controls));
    for (int v : {10, 10, 200, 120}) Word(static_cast<WORD>(v));
    Word(0);  // no menu
    Word(0);  // the dialog class
    Text(caption);
    Word(8);
    Text(L"MS Shell Dlg");
  }
  // Each item starts on a DWORD boundary; the 0xFFFF word says the next word is a predefined class
  // atom rather than a class name string.
  void Control(int id, WORD atom, DWORD style, const wchar_t* text, int y) {
    Align(4);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    for (int v : {10, y, 120, 12}) Word(static_cast<WORD>(v));
    Word(static_cast<WORD>(id));
    Word(0xFFFF);
    Word(atom);
    Text(text);
    Word(0);  // no creation data
  }
  // Points into bytes_, so it is valid only until the next write, which may reallocate.
  const DLGTEMPLATE* Get() { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  void Word(WORD w) {
    bytes_.push_back(static_cast<unsigned char>(w & 0xFF));
    bytes_.push_back(static_cast<unsigned char>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d & 0xFFFF));
    Word(static_cast<WORD>(d >> 16));
  }
  // Writes each character, then the terminating zero, so an empty string is a single zero word.
  void Text(const wchar_t* text) {
    do Word(static_cast<WORD>(*text));
    while (*text++);
  }
  void Align(std::size_t to) {
    while (bytes_.size() % to) bytes_.push_back(0);
  }
  std::vector<unsigned char> bytes_;
};

// Predefined class atoms for Button and Edit, as a template names them.
constexpr WORD kButton = 0x0080, kEditClass = 0x0081;

INT_PTR CALLBACK TestDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the Answers pointer given to DialogBoxIndirectParamA; keeping it in DWLP_USER lets
    // later WM_COMMAND calls find it.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    CheckRadioButton(dialog, kRadioOne, kRadioTwo, kRadioOne);
    EnableWindow(GetDlgItem(dialog, kDisabled), FALSE);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto* answers = reinterpret_cast<Answers*>(GetWindowLongPtrA(dialog, DWLP_USER));
  const int id = LOWORD(wParam);
  // The ids from kCheck to kRadioTwo span the check box and both radios.
  if (HIWORD(wParam) == BN_CLICKED && id >= kCheck && id <= kRadioTwo) answers->clicks.push_back(id);
  if (id == IDOK || id == IDCANCEL) {
    answers->check = IsDlgButtonChecked(dialog, kCheck) == BST_CHECKED;
    answers->one = IsDlgButtonChecked(dialog, kRadioOne) == BST_CHECKED;
    answers->two = IsDlgButtonChecked(dialog, kRadioTwo) == BST_CHECKED;
    // Holds 63 characters and the zero; longer text is cut.
    char text[64] = "";
    GetDlgItemTextA(dialog, kEdit, text, sizeof text);
    answers->text = text;
    // The id becomes the return value of RunTestDialog.
    EndDialog(dialog, id);
  }
  return TRUE;
}

INT_PTR RunTestDialog(Answers* answers) {
  TemplateWriter t;
  t.Dialog(L"Driver Test", 6);
  t.Control(kCheck, kButton, BS_AUTOCHECKBOX | WS_TABSTOP, L"Check", 5);
  t.Control(kRadioOne, kButton, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, L"One", 20);
  t.Control(kRadioTwo, kButton, BS_AUTORADIOBUTTON, L"Two", 35);
  // WS_GROUP on the edit box ends the radio group, so the two radios form one group.
  t.Control(kEdit, kEditClass, ES_AUTOHSCROLL | WS_BORDER | WS_GROUP | WS_TABSTOP, L"", 50);
  t.Control(kDisabled, kButton, BS_PUSHBUTTON, L"Off", 65);
  t.Control(IDOK, kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, L"OK", 80);
  return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.Get(), nullptr, TestDlgProc,
                                 reinterpret_cast<LPARAM>(answers));
}

bool AnyMessageContains(const ::testing::TestPartResultArray& failures, const std::string& fragment) {
  for (int i = 0; i < failures.size(); ++i)
    if (std::string(failures.GetTestPartResult(i).message()).find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace

// SetCheck and SetText act through the controls, so the dialog gets the same BN_CLICKED notices a
// user's clicks would send, and the radio group clears its other button.
TEST(DialogDriverTest, SetsControlsAsAUserWouldAndPressesButtons) {
  DialogDriver driver;
  bool sawInitialState = false;
  driver.Expect("Driver Test")
      .Check([&](DialogView& d) {
        sawInitialState = d.IsChecked(kRadioOne) && !d.IsChecked(kCheck) && !d.IsEnabled(kDisabled) &&
                          d.HasControl(kEdit) && !d.HasControl(999);
      })
      .SetCheck(kCheck, true)
      .SetCheck(kRadioTwo, true)
      .SetText(kEdit, "typed text")
      .Check([](DialogView& d) { EXPECT_EQ("typed text", d.Text(kEdit)); })
      .Press(IDOK);
  Answers answers;
  EXPECT_EQ(IDOK, RunTestDialog(&answers));
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(sawInitialState);
  EXPECT_TRUE(answers.check);
  EXPECT_FALSE(answers.one) << "choosing a radio button clears the others of its group";
  EXPECT_TRUE(answers.two);
  EXPECT_EQ("typed text", answers.text);
  EXPECT_EQ((std::vector<int>{kCheck, kRadioTwo}), answers.clicks) << "the dialog hears the clicks";
}

// The driver reports a failure for pressing a disabled button and another when the dialog stays
// open after its steps; both are intercepted here and looked for afterwards.
TEST(DialogDriverTest, PressingADisabledButtonFails) {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    DialogDriver driver;
    // Small patience values, as in the other test where a dialog is expected to stay open.
    driver.SetPatience(200, 200);
    driver.Expect("Driver Test").Press(kDisabled);
    Answers answers;
    RunTestDialog(&answers);  // closed by the driver once it sees nothing happen
  }
  EXPECT_TRUE(AnyMessageContains(failures, "is disabled"));
  EXPECT_TRUE(AnyMessageContains(failures, "still open"));
}

// Drives the system save dialog: OFN_OVERWRITEPROMPT makes choosing an existing file raise a
// confirmation with the same title, and Yes lets GetSaveFileNameA succeed with that path.
TEST(DialogDriverTest, SaveDialogGetsItsFileNameAndTheOverwriteQuestionItsAnswer) {
  TempDir dir;
  const std::string existing = dir.Touch("report.txt");
  DialogDriver driver;
  driver.Expect("Save Test Report").SetFileName(existing).Press(IDOK);
  driver.Expect("Save Test Report").WithText("already exists").Press(IDYES);
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  // Pairs of zero-terminated strings, the list ending in an empty string.
  ofn.lpstrFilter = "Text files\0*.txt\0\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Save Test Report";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_HIDEREADONLY;
  EXPECT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_TRUE(driver.AllAnswered());
  // Compared ignoring case, as Windows paths are.
  EXPECT_EQ(0, lstrcmpiA(existing.c_str(), file)) << file;
}

// GUI_Error's dialog, titled Error, matches no expectation: the driver reports it with its text
// and closes it, and the unused expectation is reported as never appearing.
TEST(DialogDriverTest, UnexpectedDialogFailsAndIsClosed) {
  global_hInstance = GetModuleHandleA(nullptr);
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    DialogDriver driver;
    driver.Expect("Something else").Press(IDOK);
    GUI_Error(nullptr, "%s", "boom");  // returns: the driver closed it
    EXPECT_EQ(1, driver.UnexpectedCount());
    EXPECT_FALSE(driver.AllAnswered());
  }
  // The unexpected dialog is the first failure; the never-appeared one may come at any later
  // index, hence the scan.
  ASSERT_GE(failures.size(), 2);
  EXPECT_NE(std::string::npos,
            std::string(failures.GetTestPartResult(0).message()).find("unexpected dialog \"Error\""));
  EXPECT_NE(std::string::npos, std::string(failures.GetTestPartResult(0).message()).find("boom"));
  bool neverAppeared = false;
  for (int i = 0; i < failures.size(); ++i)
    neverAppeared |=
        std::string(failures.GetTestPartResult(i).message()).find("never appeared") != std::string::npos;
  EXPECT_TRUE(neverAppeared);
}

// Copy leaves the Error dialog open after its only step, so the driver closes it itself; the press
// is no failure, and the open dialog is the only one.
TEST(DialogDriverTest, DialogLeftOpenAfterItsStepsIsClosed) {
  global_hInstance = GetModuleHandleA(nullptr);
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    DialogDriver driver;
    driver.SetPatience(200, 200);
    driver.Expect("Error").Press(IDC_ERROR_COPY);  // Copy does not close it
    GUI_Error(nullptr, "%s", "stays");
  }
  ASSERT_EQ(1, failures.size());
  EXPECT_NE(std::string::npos, std::string(failures.GetTestPartResult(0).message()).find("still open"));
}

// Both boxes share a caption, so the text decides: the first lacks "second", is closed as
// unexpected with IDCANCEL and counted as one failure, and the second gets No. Seen lists every
// dialog shown, matched or not.
TEST(DialogDriverTest, MessageBoxesAreMatchedByText) {
  DialogDriver driver;
  driver.Expect("Question").WithText("second").Press(IDNO);
  ::testing::TestPartResultArray failures;
  int first = 0;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    first = MessageBoxA(nullptr, "the first one", "Question", MB_YESNO);
  }
  EXPECT_EQ(IDCANCEL, first) << "closed as unexpected";
  EXPECT_EQ(1, failures.size());
  EXPECT_EQ(IDNO, MessageBoxA(nullptr, "the second one", "Question", MB_YESNO));
  EXPECT_TRUE(driver.Seen() == (std::vector<std::string>{"Question", "Question"}));
}
