// DialogDriver: answers the modal dialogs and message boxes that the code under test opens on the
// test's own thread, the way a user would, so a workflow test reads as the conversation it pins:
//
//   DialogDriver driver;
//   driver.Expect("Error")
//       .Check([](DialogView& d) { EXPECT_NE(std::string::npos, d.Text(IDC_ERROR_TEXT).find("u.exe")); })
//       .Press(IDC_ERROR_COPY)
//       .Press(IDCANCEL);
//   driver.Expect("Vemo Reverezaviv 2006").WithText("Nothing selected!").Press(IDOK);
//   GUI_StringExecute("C:\\missing\\u.exe");   // blocks in the dialog until the driver closes it
//   SendMessageA(hWndMain, WM_COMMAND, 800, 0);
//   EXPECT_TRUE(driver.AllAnswered());
//
// How it works. A thread-local WH_CBT hook sees every window of the thread being activated; dialog
// windows (class "#32770": resource dialogs, message boxes, the Open/Save and Print dialogs) are
// noted and handled on a 15 ms thread timer, which the dialog's own modal loop dispatches. Nothing
// sleeps.
//
// Rules.
// - Expectations are answered in order: a dialog that appears is matched with the first expectation
//   that has no dialog yet, by exact caption and, with WithText, by a fragment of any of its
//   control texts (a message box's text is control 0xFFFF).
// - A dialog that matches no expectation is a test failure (caption and texts are reported) and is
//   closed at once with EndDialog(IDCANCEL), so the test goes on instead of hanging.
// - An expectation's steps run in order while its dialog is enabled and shows its controls (a
//   nested dialog disables it; an Open/Save dialog is activated before it has made its controls):
//   its steps wait until then. Press posts the button's WM_COMMAND and ends the
//   turn; the next steps run on a later tick, after the press has been handled. Pressing a disabled
//   button is a failure: the user could not have done it.
// - SetFileName waits until the Open/Save dialog is ready (combo cmb13 visible, or edit edt1), for
//   at most 5 s.
// - A dialog still open 3 s after its last step (a press that did not close it, say) is a failure
//   and is closed. SetPatience changes both limits.
// - AllAnswered() (also run by the destructor) fails for every expectation whose dialog never
//   appeared or whose steps did not all run.
//
// Check lambdas run inside the dialog's modal loop on the test thread: EXPECT_* works there, and the
// DialogView they get can read and set controls too.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class DialogView {
 public:
  explicit DialogView(HWND dialog) : dialog_(dialog) {}
  HWND hwnd() const { return dialog_; }
  std::string Caption() const;
  std::string Text(int controlId) const;   // "" when there is no such control
  std::string MessageText() const;         // a message box's text
  std::vector<std::string> Texts() const;  // every child control's text, in window order
  bool HasControl(int controlId) const;
  bool IsChecked(int controlId) const;
  bool IsEnabled(int controlId) const;
  bool IsVisible(int controlId) const;

  void SetText(int controlId, const std::string& text) const;
  // Checks or clears a check box or radio button as a click would (a radio button clears the others
  // of its group) and tells the dialog with BN_CLICKED.
  void SetCheck(int controlId, bool checked) const;
  // Posts the button's command. False (and a test failure) when the button exists but is disabled.
  bool Press(int controlId) const;

 private:
  HWND dialog_;
};

class DialogDriver;

class Expectation {
 public:
  Expectation& WithText(std::string fragment);
  Expectation& Check(std::function<void(DialogView&)> check);
  Expectation& SetText(int controlId, std::string text);
  Expectation& SetCheck(int controlId, bool checked);
  Expectation& SetFileName(std::string path);  // the Open/Save dialog's file name box
  Expectation& Press(int controlId);
  // Waits (the dialog's own loop running) until the condition holds, for at most timeoutMs; a
  // condition that never holds is a failure and the dialog is closed.
  Expectation& WaitUntil(std::function<bool(DialogView&)> condition, DWORD timeoutMs = 60000);

  const std::string& caption() const { return caption_; }
  bool appeared() const { return appeared_; }
  bool answered() const { return done_; }

 private:
  friend class DialogDriver;
  enum class Kind { kCheck, kSetText, kSetCheck, kSetFileName, kPress, kWaitUntil };
  struct Step {
    Kind kind;
    int controlId;
    std::string text;
    bool flag;
    std::function<void(DialogView&)> check;
    std::function<bool(DialogView&)> condition;
    DWORD timeoutMs;
  };
  explicit Expectation(std::string caption) : caption_(std::move(caption)) {}
  std::string Describe() const;

  std::string caption_;
  std::string fragment_;
  std::vector<Step> steps_;
  HWND window_ = nullptr;
  bool appeared_ = false;
  bool done_ = false;
  std::size_t next_ = 0;
  DWORD waitingSince_ = 0;  // tick of the last step, or of the binding
};

class DialogDriver {
 public:
  DialogDriver();
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  // Queues the next dialog to answer; the reference stays valid for the driver's life.
  Expectation& Expect(std::string caption);
  // Dialogs with this caption are left alone: neither matched nor closed (a modeless progress
  // window that may come and go between two ticks, say). Seen() still lists them. The leftover
  // search's progress window, "Looking for Leftovers", is ignored from the start.
  void Ignore(std::string caption);
  // True when every expectation met its dialog and ran all its steps; reports the others once.
  bool AllAnswered();
  // Captions of every dialog seen so far, expected or not, in order.
  const std::vector<std::string>& Seen() const { return seen_; }
  int UnexpectedCount() const { return unexpected_; }
  // How long a dialog may stay open after its last step (3 s) and how long an Open/Save dialog may
  // take to get ready (5 s) before the driver gives up on it.
  void SetPatience(DWORD leftOpenMs, DWORD fileDialogReadyMs);

  // Runs the driver's logic once; the timer does this on its own.
  void Tick();

 private:
  static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD);
  void OnActivate(HWND window);
  void TakeNewDialogs();
  void RunSteps(Expectation& e);
  bool Matches(const Expectation& e, HWND window) const;
  void Close(HWND window, const std::string& why);
  bool Known(HWND window) const;

  std::deque<Expectation> expectations_;
  std::vector<HWND> activated_;
  std::vector<HWND> handled_;  // windows already matched or closed
  std::vector<std::string> seen_;
  std::vector<std::string> ignored_;
  HHOOK hook_ = nullptr;
  UINT_PTR timer_ = 0;
  bool ticking_ = false;
  bool verified_ = false;
  int unexpected_ = 0;
  DWORD leftOpenMs_;
  DWORD fileDialogReadyMs_;
};
